# The README as installed into the documents folder: docs/ is installed into that folder itself, so the README's
# links into docs/ (the guide, its pictures) lose that part, and a link named after its target is renamed with it.
#   cmake -DREADME=README.md -DOUTPUT=build/README.md -P InstalledReadme.cmake
file(READ "${README}" text)
string(REGEX REPLACE "\\[docs/([^]\n]*)\\]\\(docs/" "[\\1](" text "${text}")
string(REGEX REPLACE "\\]\\(docs/" "](" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
