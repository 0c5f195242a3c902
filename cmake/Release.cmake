# Releases and the project's identity in its packages.
#
# The version is the one of project() in CMakeLists.txt. NEWS holds the release notes, newest first; its first
# entry must be that version, so that a version bump comes with its notes. From NEWS this file makes the Debian
# changelog (ZELT_DEB_CHANGELOG) and the AppStream release list (ZELT_APPSTREAM_RELEASES).
#
# The package version (ZELT_PACKAGE_VERSION) is the project version for a build of the commit tagged v<version>
# or of sources without git. Any other commit gets a snapshot version that dpkg orders between the releases, so
# that a package rebuilt after a commit installs over the one before (a release's changelog entry is dated by its
# tagged commit when the tag exists):
#   <version>~git<N>.g<hash>   v<version> is not tagged yet: N commits in all (older than the release itself)
#   <version>+git<N>.g<hash>   N commits after the tag v<version> (newer than the release, older than the next)
# A change that is not committed does not change the version: commit it, or bump the version.

# The maintainer and upstream contact every package names.
set(ZELT_MAINTAINER "ZELT developers <noreply@zeltexam.org>" CACHE STRING "Maintainer of the packages")
# The public repository of the sources; the AppStream screenshots are its files packaging/screenshots/*.png.
set(ZELT_REPOSITORY_URL "https://git.zeltexam.org/zelt/zelt" CACHE STRING "Public repository of the sources")
set(ZELT_SCREENSHOT_URL "${ZELT_REPOSITORY_URL}/raw/branch/main/packaging/screenshots")
# The AppStream component id: the reverse domain name of the project's home page, and the desktop entry's name.
set(ZELT_APP_ID org.zeltexam.zelt)

# --- NEWS ---------------------------------------------------------------------------------------------------------
set(ZELT_NEWS ${CMAKE_SOURCE_DIR}/NEWS)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZELT_NEWS})
file(STRINGS ${ZELT_NEWS} news_lines ENCODING UTF-8)
file(READ ${ZELT_NEWS} news_text)
if(news_text MATCHES "[;\\[\\]]")
  message(FATAL_ERROR "NEWS: semicolons and square brackets are not allowed")
endif()
set(ZELT_RELEASES) # versions, newest first
set(release)
foreach(line IN LISTS news_lines)
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  elseif(line MATCHES "^([0-9][0-9A-Za-z.+~]*) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
    set(release ${CMAKE_MATCH_1})
    list(APPEND ZELT_RELEASES ${release})
    set(news_${release}_date "${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4}")
    set(news_${release}_ymd ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4})
    set(news_${release}_lines)
    set(news_${release}_items)
  elseif(release AND line MATCHES "^  \\* (.+)$")
    list(APPEND news_${release}_lines "${line}")
    list(APPEND news_${release}_items "${CMAKE_MATCH_1}")
  elseif(release AND news_${release}_items AND line MATCHES "^    ([^ ].*)$")
    list(APPEND news_${release}_lines "${line}")
    list(POP_BACK news_${release}_items item)
    list(APPEND news_${release}_items "${item} ${CMAKE_MATCH_1}")
  else()
    message(FATAL_ERROR "NEWS: not a release line, an item or its continuation: \"${line}\"")
  endif()
  string(LENGTH "${line}" length)
  if(length GREATER 80)
    message(FATAL_ERROR "NEWS: line longer than 80 columns: \"${line}\"")
  endif()
endforeach()
list(GET ZELT_RELEASES 0 newest)
if(NOT newest STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "NEWS begins with ${newest}, but the version of project() is ${PROJECT_VERSION}: "
                      "add the release notes of ${PROJECT_VERSION} at the top of NEWS")
endif()
foreach(release IN LISTS ZELT_RELEASES)
  if(NOT news_${release}_items)
    message(FATAL_ERROR "NEWS: release ${release} has no items")
  endif()
endforeach()

# --- The package version ------------------------------------------------------------------------------------------
set(ZELT_PACKAGE_VERSION ${PROJECT_VERSION})
set(ZELT_SNAPSHOT) # "", "pre" or "post"
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${CMAKE_SOURCE_DIR} rev-parse --short=10 HEAD
                  OUTPUT_VARIABLE git_hash RESULT_VARIABLE git_rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(git_rc EQUAL 0)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${CMAKE_SOURCE_DIR} rev-parse -q --verify
                            refs/tags/v${PROJECT_VERSION}^{commit}
                    RESULT_VARIABLE tag_rc OUTPUT_QUIET ERROR_QUIET)
    if(tag_rc EQUAL 0)
      set(range v${PROJECT_VERSION}..HEAD)
      set(ZELT_SNAPSHOT post)
      set(mark +)
    else()
      set(range HEAD)
      set(ZELT_SNAPSHOT pre)
      set(mark ~)
    endif()
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${CMAKE_SOURCE_DIR} rev-list --count ${range}
                    OUTPUT_VARIABLE git_count OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC LC_ALL=C
                            ${GIT_EXECUTABLE} -C ${CMAKE_SOURCE_DIR} log -1 --format=%cd
                            "--date=format-local:%a, %d %b %Y %H:%M:%S +0000"
                    OUTPUT_VARIABLE git_date OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(ZELT_SNAPSHOT STREQUAL "post" AND git_count EQUAL 0)
      set(ZELT_SNAPSHOT) # the tagged release itself
    elseif(git_count MATCHES "^[0-9]+$")
      set(ZELT_PACKAGE_VERSION ${PROJECT_VERSION}${mark}git${git_count}.g${git_hash})
    else()
      set(ZELT_SNAPSHOT)
    endif()
  endif()
endif()
set(ZELT_DEB_REVISION 1)

# --- The Debian changelog -----------------------------------------------------------------------------------------
# "Sun, 13 Dec 2026 00:00:00 +0000" for a date given as year, month, day.
function(zelt_rfc2822_date out year month day)
  math(EXPR m "${month}")
  math(EXPR d "${day}")
  math(EXPR y "${year}")
  if(m LESS 3)
    math(EXPR y "${y} - 1")
  endif()
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR index "${m} - 1")
  list(GET offsets ${index} offset)
  math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${d}) % 7")
  set(names Sun Mon Tue Wed Thu Fri Sat)
  list(GET names ${weekday} weekday_name)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET months ${index} month_name)
  set(${out} "${weekday_name}, ${day} ${month_name} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

function(zelt_changelog_entry out version lines date)
  string(REPLACE ";" "\n" body "${lines}")
  set(${out} "zelt (${version}-${ZELT_DEB_REVISION}) unstable; urgency=medium\n\n${body}\n\n -- ${ZELT_MAINTAINER}  ${date}\n"
      PARENT_SCOPE)
endfunction()

set(ZELT_DEB_CHANGELOG)
if(ZELT_SNAPSHOT STREQUAL "post")
  set(commits commits)
  if(git_count EQUAL 1)
    set(commits commit)
  endif()
  zelt_changelog_entry(entry ${ZELT_PACKAGE_VERSION}
    "  * Snapshot of commit ${git_hash}, ${git_count} ${commits} after release ${PROJECT_VERSION}." "${git_date}")
  string(APPEND ZELT_DEB_CHANGELOG "${entry}\n")
endif()
foreach(release IN LISTS ZELT_RELEASES)
  # A tagged release is dated by its commit, one without a tag by the day NEWS gives (two releases of one day
  # then still get different dates, as the changelog needs).
  zelt_rfc2822_date(date ${news_${release}_ymd})
  if(GIT_FOUND AND git_hash)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC LC_ALL=C
                            ${GIT_EXECUTABLE} -C ${CMAKE_SOURCE_DIR} log -1 --format=%cd
                            "--date=format-local:%a, %d %b %Y %H:%M:%S +0000" v${release}^{commit} --
                    OUTPUT_VARIABLE tag_date RESULT_VARIABLE tag_rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(tag_rc EQUAL 0 AND tag_date)
      set(date "${tag_date}")
    endif()
  endif()
  set(version ${release})
  set(lines "${news_${release}_lines}")
  if(ZELT_SNAPSHOT STREQUAL "pre" AND release STREQUAL PROJECT_VERSION)
    set(version ${ZELT_PACKAGE_VERSION})
    list(APPEND lines "  * Snapshot of commit ${git_hash}, before the release of ${PROJECT_VERSION}.")
    set(date "${git_date}")
  endif()
  zelt_changelog_entry(entry ${version} "${lines}" "${date}")
  string(APPEND ZELT_DEB_CHANGELOG "${entry}")
  list(GET ZELT_RELEASES -1 oldest)
  if(NOT release STREQUAL oldest)
    string(APPEND ZELT_DEB_CHANGELOG "\n")
  endif()
endforeach()

# --- The AppStream release list -----------------------------------------------------------------------------------
function(zelt_xml_escape out text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(ZELT_APPSTREAM_RELEASES "  <releases>\n")
foreach(release IN LISTS ZELT_RELEASES)
  string(APPEND ZELT_APPSTREAM_RELEASES
         "    <release version=\"${release}\" date=\"${news_${release}_date}\">\n"
         "      <description>\n        <ul>\n")
  foreach(item IN LISTS news_${release}_items)
    zelt_xml_escape(item "${item}")
    string(APPEND ZELT_APPSTREAM_RELEASES "          <li>${item}</li>\n")
  endforeach()
  string(APPEND ZELT_APPSTREAM_RELEASES "        </ul>\n      </description>\n    </release>\n")
endforeach()
string(APPEND ZELT_APPSTREAM_RELEASES "  </releases>")
