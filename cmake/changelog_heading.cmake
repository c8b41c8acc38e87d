# The one form of a version's heading in CHANGELOG.md, "## VERSION - YYYY-MM-DD", read for the
# Debian package's files (packaging/release_files.cmake) and the Windows release's
# (packaging/windows/CMakeLists.txt). changelog_heading(LINE PREFIX) sets PREFIX_OK, and where
# the line has that form PREFIX_VERSION, _MAJOR, _MINOR, _PATCH, _DAY (YYYY-MM-DD), _YEAR,
# _MONTH and _DATE (the day of the month).
function(changelog_heading line prefix)
    set(form "^## (([0-9]+)\\.([0-9]+)\\.([0-9]+)) - (([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9]))$")
    if(NOT line MATCHES "${form}")
        set(${prefix}_OK FALSE PARENT_SCOPE)
        return()
    endif()
    set(${prefix}_OK TRUE PARENT_SCOPE)
    set(${prefix}_VERSION ${CMAKE_MATCH_1} PARENT_SCOPE)
    set(${prefix}_MAJOR ${CMAKE_MATCH_2} PARENT_SCOPE)
    set(${prefix}_MINOR ${CMAKE_MATCH_3} PARENT_SCOPE)
    set(${prefix}_PATCH ${CMAKE_MATCH_4} PARENT_SCOPE)
    set(${prefix}_DAY ${CMAKE_MATCH_5} PARENT_SCOPE)
    set(${prefix}_YEAR ${CMAKE_MATCH_6} PARENT_SCOPE)
    set(${prefix}_MONTH ${CMAKE_MATCH_7} PARENT_SCOPE)
    set(${prefix}_DATE ${CMAKE_MATCH_8} PARENT_SCOPE)
endfunction()
