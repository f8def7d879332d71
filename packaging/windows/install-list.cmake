# Makes the installer's list of what it installs from the staged install folder; packaging/windows/vornik.nsi
# runs it with !system when the installer is made:
#   cmake -DSTAGE_DIR=STAGE -DOUTPUT=FILE.nsh -P install-list.cmake
# FILE.nsh defines the macro VORNIK_WRITE_INSTALL_LIST HANDLE, which writes the list into an open file, one
# entry a line, as paths relative to the install folder with backslashes: every file, then every folder
# (ending with a backslash) deepest first. The uninstaller removes the entries in that order, so a folder comes
# after everything in it, and goes only when nothing else was put into it.

if(NOT STAGE_DIR OR NOT OUTPUT)
    message(FATAL_ERROR "install-list.cmake: run as cmake -DSTAGE_DIR=STAGE -DOUTPUT=FILE.nsh -P install-list.cmake")
endif()
file(TO_CMAKE_PATH "${STAGE_DIR}" stage)
file(TO_CMAKE_PATH "${OUTPUT}" output)
if(NOT IS_DIRECTORY "${stage}")
    message(FATAL_ERROR "install-list.cmake: no staged install folder at ${stage}")
endif()

file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${stage}" "${stage}/*")
set(files)
set(folders)
foreach(entry IN LISTS entries)
    # A name NSIS could not take between double quotes; Windows allows none of these in a file name.
    if(entry MATCHES "[\"\r\n]")
        message(FATAL_ERROR "install-list.cmake: a staged name Windows cannot have: ${entry}")
    endif()
    if(IS_DIRECTORY "${stage}/${entry}")
        list(APPEND folders "${entry}")
    else()
        list(APPEND files "${entry}")
    endif()
endforeach()
if(NOT files)
    message(FATAL_ERROR "install-list.cmake: the staged install folder ${stage} is empty")
endif()
list(SORT files)
# A folder sorts before everything whose path it begins, so in reverse order it comes after all of it.
list(SORT folders)
list(REVERSE folders)

set(text "; Made by packaging/windows/install-list.cmake from the staged install folder.\n")
string(APPEND text "!macro VORNIK_WRITE_INSTALL_LIST HANDLE\n")
macro(append_entry entry suffix)
    string(REPLACE "/" "\\" line "${entry}${suffix}")
    string(REPLACE "$" "$$" line "${line}")
    string(APPEND text "  FileWriteUTF16LE \${HANDLE} \"${line}$\\r$\\n\"\n")
endmacro()
foreach(entry IN LISTS files)
    append_entry("${entry}" "")
endforeach()
foreach(entry IN LISTS folders)
    append_entry("${entry}" "/")
endforeach()
string(APPEND text "!macroend\n")
file(WRITE "${output}" "${text}")
