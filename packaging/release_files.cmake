# Makes the files that ship beside the program from their one source each:
#   changelog.gz             the Debian changelog of a native package, from CHANGELOG.md
#   <id>.metainfo.xml        the AppStream metadata, its releases from CHANGELOG.md
#   gravity-demo.6(.gz)      the manual page, with the version and the newest entry's date
#   copyright                the Debian copyright file, with the licence texts from LICENSE
#                            and platform/draw2d/FONT-LICENSE.txt
#   package_time.cmake       read by cpack: the newest entry's time as the time of every file in
#                            the package, unless SOURCE_DATE_EPOCH says otherwise
# and fails when the newest changelog entry is not the project's version, so the package, the
# changelog, the manual page and the metainfo cannot disagree about it.
#   cmake -DSOURCE_DIR= -DOUT_DIR= -DVERSION= -DPACKAGE= -DMAINTAINER= -DHOMEPAGE=
#         -DMETAINFO_ID= -DGZIP= -P release_files.cmake
# Run by the build (packaging/CMakeLists.txt) whenever one of the sources changes.

cmake_minimum_required(VERSION 3.25)
set(changelog_file ${SOURCE_DIR}/CHANGELOG.md)
set(max_line 76) # leaves Debian's 80 columns for the indent it adds
include(${SOURCE_DIR}/cmake/changelog_heading.cmake)

function(fail line_no message)
    message(FATAL_ERROR "${changelog_file}:${line_no}: ${message}")
endfunction()

# RFC 5322 date, at hour o'clock UTC of a YYYY-MM-DD day: the form Debian's changelog wants.
function(debian_date year month day hour out_var)
    # Sakamoto's day of the week, 0 for Sunday.
    set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
    math(EXPR m "1${month} - 100")
    math(EXPR d "1${day} - 100")
    set(y ${year})
    if(m LESS 3)
        math(EXPR y "${y} - 1")
    endif()
    math(EXPR index "${m} - 1")
    list(GET offsets ${index} offset)
    math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${d}) % 7")
    set(weekdays Sun Mon Tue Wed Thu Fri Sat)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(GET weekdays ${weekday} weekday_name)
    list(GET months ${index} month_name)
    if(hour LESS 10)
        set(hour "0${hour}")
    endif()
    set(${out_var} "${weekday_name}, ${day} ${month_name} ${year} ${hour}:00:00 +0000" PARENT_SCOPE)
endfunction()

# Seconds from 1970-01-01 to midnight UTC of a YYYY-MM-DD day (proleptic Gregorian calendar,
# years counted from March so that the leap day comes last).
function(unix_time year month day out_var)
    math(EXPR m "1${month} - 100")
    math(EXPR d "1${day} - 100")
    set(y ${year})
    if(m LESS 3)
        math(EXPR y "${y} - 1")
        math(EXPR m "${m} + 9")
    else()
        math(EXPR m "${m} - 3")
    endif()
    math(EXPR days "${y} * 365 + ${y} / 4 - ${y} / 100 + ${y} / 400 + (153 * ${m} + 2) / 5 + ${d}")
    math(EXPR seconds "(${days} - 719469) * 86400") # 719469: the days up to 1970-01-01
    set(${out_var} ${seconds} PARENT_SCOPE)
endfunction()

function(xml_escape text out_var)
    string(REPLACE "&" "&amp;" text "${text}")
    string(REPLACE "<" "&lt;" text "${text}")
    string(REPLACE ">" "&gt;" text "${text}")
    set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# The changelog is read line by line with string(FIND), not as a CMake list, so that
# semicolons and brackets in the text stay as they are.
file(READ ${changelog_file} text)
# Debian's changelog wants each entry later than the one below it: releases of one day are an
# hour apart, the first of the day at midnight.
string(REGEX MATCHALL "\n## [^\n]* - [0-9-]+" heading_days "\n${text}")
list(TRANSFORM heading_days REPLACE "^.* - " "")
set(entry_index 0)
set(debian "")
set(releases "")
set(entry_version "")
set(item "")
set(line_no 0)

macro(end_item)
    if(NOT item STREQUAL "")
        xml_escape("${item}" item)
        string(APPEND entry_items "          <li>${item}</li>\n")
        set(item "")
    endif()
endmacro()

macro(end_entry)
    end_item()
    if(NOT entry_version STREQUAL "")
        if(entry_items STREQUAL "")
            fail(${entry_line} "version ${entry_version} lists no change")
        endif()
        string(APPEND debian "\n -- ${MAINTAINER}  ${entry_date}\n")
        string(APPEND releases "    <release version=\"${entry_version}\" date=\"${entry_day}\">\n"
               "      <description>\n        <ul>\n${entry_items}        </ul>\n"
               "      </description>\n    </release>\n")
    endif()
endmacro()

while(NOT text STREQUAL "")
    string(FIND "${text}" "\n" end)
    if(end EQUAL -1)
        set(line "${text}")
        set(text "")
    else()
        string(SUBSTRING "${text}" 0 ${end} line)
        math(EXPR end "${end} + 1")
        string(SUBSTRING "${text}" ${end} -1 text)
    endif()
    math(EXPR line_no "${line_no} + 1")

    if(line MATCHES "^## ")
        end_entry()
        changelog_heading("${line}" heading)
        if(NOT heading_OK)
            fail(${line_no} "a version heading is \"## VERSION - YYYY-MM-DD\"")
        endif()
        set(entry_version ${heading_VERSION})
        set(entry_day ${heading_DAY})
        set(year ${heading_YEAR})
        set(month ${heading_MONTH})
        set(day ${heading_DATE})
        set(earlier_that_day 0)
        list(LENGTH heading_days heading_count)
        math(EXPR next "${entry_index} + 1")
        foreach(i RANGE ${next} ${heading_count})
            if(i LESS heading_count)
                list(GET heading_days ${i} other_day)
                if(other_day STREQUAL entry_day)
                    math(EXPR earlier_that_day "${earlier_that_day} + 1")
                endif()
            endif()
        endforeach()
        math(EXPR entry_index "${entry_index} + 1")
        debian_date(${year} ${month} ${day} ${earlier_that_day} entry_date)
        set(entry_line ${line_no})
        set(entry_items "")
        if(NOT DEFINED newest_version)
            set(newest_version ${entry_version})
            set(newest_day ${entry_day})
            unix_time(${year} ${month} ${day} newest_time)
            math(EXPR newest_time "${newest_time} + ${earlier_that_day} * 3600")
        else()
            string(APPEND debian "\n")
        endif()
        string(APPEND debian "${PACKAGE} (${entry_version}) unstable; urgency=medium\n\n")
    elseif(entry_version STREQUAL "")
        # The introduction above the first version.
    elseif(line STREQUAL "")
        end_item()
    else()
        string(LENGTH "${line}" length)
        if(length GREATER max_line)
            fail(${line_no} "longer than ${max_line} characters")
        endif()
        if(line MATCHES "^- ([^ ].*)$")
            end_item()
            set(item "${CMAKE_MATCH_1}")
            string(APPEND debian "  * ${CMAKE_MATCH_1}\n")
        elseif(line MATCHES "^  ([^ ].*)$" AND NOT item STREQUAL "")
            string(APPEND item " ${CMAKE_MATCH_1}")
            string(APPEND debian "    ${CMAKE_MATCH_1}\n")
        else()
            fail(${line_no} "a change is a \"- \" item, continued with two spaces of indent")
        endif()
    endif()
endwhile()
end_entry()

if(NOT DEFINED newest_version)
    message(FATAL_ERROR "${changelog_file}: no version entry")
endif()
if(NOT newest_version STREQUAL VERSION)
    message(FATAL_ERROR "${changelog_file}: the newest entry is ${newest_version}, the project "
                        "version is ${VERSION}; add an entry for it or fix project(VERSION)")
endif()

# A licence text as the body of a copyright-file paragraph: indented one space, an empty line
# written as " .". The text runs from the first line matching first_line to the end.
function(dep5_body file first_line out_var)
    file(READ ${file} text)
    string(REGEX REPLACE "[ \t]+\n" "\n" text "\n${text}")
    string(REGEX MATCH "\n${first_line}.*" text "${text}")
    if(text STREQUAL "")
        message(FATAL_ERROR "${file}: no line starting with ${first_line}")
    endif()
    string(REGEX REPLACE "^\n" "" text "${text}")
    string(REGEX REPLACE "\n+$" "" text "${text}")
    string(REGEX REPLACE "\n\n+" "\n.\n" text "${text}")
    string(REPLACE "\n" "\n " text " ${text}")
    set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

function(gzip file)
    execute_process(COMMAND ${GZIP} -9nc ${file} OUTPUT_FILE ${file}.gz RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "gzip ${file}: ${status}")
    endif()
endfunction()

file(WRITE ${OUT_DIR}/changelog "${debian}")
gzip(${OUT_DIR}/changelog)

string(REGEX REPLACE "\n$" "" RELEASES "${releases}")
configure_file(${SOURCE_DIR}/packaging/${METAINFO_ID}.metainfo.xml.in
               ${OUT_DIR}/${METAINFO_ID}.metainfo.xml @ONLY)

set(PROJECT_VERSION ${VERSION})
set(RELEASE_DATE ${newest_day})
configure_file(${SOURCE_DIR}/packaging/gravity-demo.6.in ${OUT_DIR}/gravity-demo.6 @ONLY)
gzip(${OUT_DIR}/gravity-demo.6)

dep5_body(${SOURCE_DIR}/LICENSE "Permission is hereby granted" EXPAT_TEXT)
dep5_body(${SOURCE_DIR}/platform/draw2d/FONT-LICENSE.txt "-----" OFL_TEXT)
configure_file(${SOURCE_DIR}/packaging/copyright.in ${OUT_DIR}/copyright @ONLY)

# Without SOURCE_DATE_EPOCH cpack would stamp the files, the control archive and the package's
# members with the times of this build and of its own run, so two builds would give two
# packages. The newest release's day is the time the source itself carries, the same in every
# copy of it, as Debian takes its from debian/changelog. With SOURCE_DATE_EPOCH cpack also
# leaves the time out of the gzip headers of the two archives.
file(WRITE ${OUT_DIR}/package_time.cmake
     "# Made by release_files.cmake from the newest entry of CHANGELOG.md (${newest_day}).\n"
     "if(\"\$ENV{SOURCE_DATE_EPOCH}\" STREQUAL \"\")\n"
     "    set(ENV{SOURCE_DATE_EPOCH} ${newest_time})\n"
     "endif()\n")
