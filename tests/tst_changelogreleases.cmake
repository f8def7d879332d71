# The metainfo's <releases> from the changelog (packaging/ChangelogReleases.cmake), over small changelogs:
#   cmake -DMODULE=packaging/ChangelogReleases.cmake -P tests/tst_changelogreleases.cmake
cmake_minimum_required(VERSION 3.25)
include("${MODULE}")

set(failures 0)
# check(<name> <changelog> <expected releases> <expected newest> <expected error, a regular expression or "">)
function(check name text expected_releases expected_newest expected_error)
    vornik_changelog_releases("${text}" releases newest error)
    set(wrong "")
    if(expected_error STREQUAL "")
        if(NOT error STREQUAL "")
            set(wrong "unexpected error: ${error}")
        elseif(NOT releases STREQUAL expected_releases)
            set(wrong "releases:\n${releases}\nexpected:\n${expected_releases}")
        elseif(NOT newest STREQUAL expected_newest)
            set(wrong "newest '${newest}', expected '${expected_newest}'")
        endif()
    elseif(NOT error MATCHES "${expected_error}")
        set(wrong "error '${error}', expected one matching '${expected_error}'")
    elseif(NOT releases STREQUAL "" OR NOT newest STREQUAL "")
        set(wrong "a malformed changelog still gave releases '${releases}' or newest '${newest}'")
    endif()
    if(NOT wrong STREQUAL "")
        message("FAIL ${name}: ${wrong}")
        math(EXPR failures "${failures} + 1")
        set(failures ${failures} PARENT_SCOPE)
    else()
        message("PASS ${name}")
    endif()
endfunction()

# Two entries, newest first: the header's ';' and a change's unbalanced '[' must not split anything, the date
# is the entry's own (its time zone kept, a one-digit day padded), never the build's.
check(two_entries [=[
vornik (1.1.0.0) unstable; urgency=medium

  * 价格同步 [beta; 见用户指南
    续行

 -- Vornik <feedback@vornik.example>  Fri, 1 Jan 2027 23:30:00 -0500

vornik (1.0.0.0) unstable; urgency=medium

  * 第一个版本。

 -- Vornik <feedback@vornik.example>  Thu, 17 Dec 2026 12:00:00 +0800
]=] [=[    <release version="1.1.0.0" date="2027-01-01"/>
    <release version="1.0.0.0" date="2026-12-17"/>]=] "1.1.0.0" "")

# Windows line ends and no line end after the last line.
check(crlf_without_final_newline "vornik (1.0.0.0) unstable; urgency=medium\r\n\r\n  * a\r\n\r\n -- Vornik <feedback@vornik.example>  Thu, 17 Dec 2026 12:00:00 +0800"
      [=[    <release version="1.0.0.0" date="2026-12-17"/>]=] "1.0.0.0" "")

check(empty "" "" "" "no entry")

check(entry_without_closing_line [=[
vornik (1.1.0.0) unstable; urgency=medium

  * a

vornik (1.0.0.0) unstable; urgency=medium

  * b

 -- Vornik <feedback@vornik.example>  Thu, 17 Dec 2026 12:00:00 +0800
]=] "" "" "^line 5: the entry of 1.1.0.0 has no closing")

check(last_entry_without_closing_line [=[
vornik (1.0.0.0) unstable; urgency=medium

  * a
]=] "" "" "^the entry of 1.0.0.0 has no closing")

# A date dpkg would refuse: the month's name misspelt, the day missing, the time zone left out.
foreach(date "Thu, 17 Dez 2026 12:00:00 +0800" "Thu, Dec 2026 12:00:00 +0800" "Thu, 17 Dec 2026 12:00:00"
             "2026-12-17")
    string(MAKE_C_IDENTIFIER "${date}" case)
    check(bad_date_${case} "vornik (1.0.0.0) unstable; urgency=medium\n\n  * a\n\n -- Vornik <feedback@vornik.example>  ${date}\n"
          "" "" "^line 5: ")
endforeach()

check(older_entry_first [=[
vornik (1.0.0.0) unstable; urgency=medium

  * a

 -- Vornik <feedback@vornik.example>  Thu, 17 Dec 2026 12:00:00 +0800

vornik (1.1.0.0) unstable; urgency=medium

  * b

 -- Vornik <feedback@vornik.example>  Fri, 1 Jan 2027 12:00:00 +0800
]=] "" "" "^line 11: 1.1.0.0 of 2027-01-01 is below an entry of 2026-12-17")

check(version_twice [=[
vornik (1.0.0.0) unstable; urgency=medium

  * b

 -- Vornik <feedback@vornik.example>  Fri, 18 Dec 2026 12:00:00 +0800

vornik (1.0.0.0) unstable; urgency=medium

  * a

 -- Vornik <feedback@vornik.example>  Thu, 17 Dec 2026 12:00:00 +0800
]=] "" "" "^line 7: a second entry of 1.0.0.0")

# A version AppStream could not hold as an attribute, and a change that is not indented.
check(version_with_markup "vornik (1.0<b>) unstable; urgency=medium\n\n  * a\n\n -- Vornik <feedback@vornik.example>  Thu, 17 Dec 2026 12:00:00 +0800\n"
      "" "" "^line 1: neither")
check(change_not_indented "vornik (1.0.0.0) unstable; urgency=medium\n\n* a\n\n -- Vornik <feedback@vornik.example>  Thu, 17 Dec 2026 12:00:00 +0800\n"
      "" "" "^line 3: neither")

if(failures GREATER 0)
    message(FATAL_ERROR "${failures} case(s) failed")
endif()
