# Installation (cmake --install) and the Debian package (cpack -G DEB).
#
# Installed layout below the prefix:
#   bin/zelt, bin/zelt-cli
#   share/zelt/                 the application folder's data: Resource/TC001.zip ..., Resource/pdos/, the DOS
#                               programs, help file, web page (everything the build puts into app/ except the
#                               programs and what a run writes there)
#   share/applications/zelt.desktop, share/metainfo/zelt.metainfo.xml
#   share/icons/hicolor/scalable/apps/zelt.svg, share/icons/hicolor/NxN/apps/zelt.png
#   share/man/man1/zelt.1.gz, zelt-cli.1.gz
# An installed program finds share/zelt relative to its own folder and works in a per-user copy of it.

include(GNUInstallDirs)

set(ZELT_INSTALL_DATA ${CMAKE_INSTALL_DATADIR}/zelt)
file(RELATIVE_PATH ZELT_DATA_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/zelt)
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/platform/AppFolder.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  ZELT_DATA_FROM_BIN="${ZELT_DATA_FROM_BIN}")
foreach(program zelt zelt-cli)
  target_compile_definitions(${program} PRIVATE ZELT_VERSION="${PROJECT_VERSION}"
    ZELT_INSTALLED_DATA="${CMAKE_INSTALL_FULL_DATADIR}/zelt")
endforeach()

# The programs, and the data of the built application folder. A run from the build folder writes its saved
# exam, unpack folder and status file there; those never go into an installation.
install(TARGETS zelt zelt-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${ZELT_APP_OUT}/ DESTINATION ${ZELT_INSTALL_DATA}
  PATTERN zelt EXCLUDE
  PATTERN zelt-cli EXCLUDE
  PATTERN Reload EXCLUDE
  PATTERN MyTestTime EXCLUDE
  PATTERN MyNumberT EXCLUDE
  PATTERN ZELT_2TC.ini EXCLUDE
  PATTERN .zelt-data EXCLUDE
  REGEX "/Resource/[Tt][Ee][Mm][Pp]$" EXCLUDE)

# Desktop entry, AppStream metainfo, icons.
set(ZELT_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
install(FILES ${ZELT_PACKAGING}/zelt.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ZELT_PACKAGING}/zelt.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
set(ZELT_ICON_SVG ${CMAKE_SOURCE_DIR}/resources/login/zelt-icon.svg)
install(FILES ${ZELT_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME zelt.svg)

# PNG renders of the icon, drawn from the SVG by Qt as the program draws it.
set(ZELT_ICON_SIZES 16 24 32 48 64 128 256)
set(ZELT_ICON_OUT ${CMAKE_BINARY_DIR}/icons)
add_executable(zelt_render_icon ${ZELT_PACKAGING}/render_icon.cpp)
target_link_libraries(zelt_render_icon PRIVATE Qt6::Gui Qt6::Svg zelt_options)
set(ZELT_ICON_PNGS)
foreach(size ${ZELT_ICON_SIZES})
  list(APPEND ZELT_ICON_PNGS ${ZELT_ICON_OUT}/${size}x${size}/zelt.png)
  install(FILES ${ZELT_ICON_OUT}/${size}x${size}/zelt.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_command(
  OUTPUT ${ZELT_ICON_PNGS}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:zelt_render_icon> ${ZELT_ICON_SVG} ${ZELT_ICON_OUT} ${ZELT_ICON_SIZES}
  DEPENDS zelt_render_icon ${ZELT_ICON_SVG}
  COMMENT "Rendering the application icon"
  VERBATIM)
add_custom_target(zelt_icons ALL DEPENDS ${ZELT_ICON_PNGS})

# Manual pages, made by help2man from the programs' own --help and --version.
find_program(HELP2MAN help2man)
find_program(GZIP_PROGRAM gzip)
if(HELP2MAN AND GZIP_PROGRAM)
  set(ZELT_MAN_OUT ${CMAKE_BINARY_DIR}/man)
  set(ZELT_MAN_PAGES)
  set(zelt_man_name "practice simulator for the hands-on part of the C language exam, level 2")
  set(zelt-cli_man_name "pack and check the question bank of zelt, grade candidate folders")
  foreach(program zelt zelt-cli)
    set(page ${ZELT_MAN_OUT}/${program}.1)
    add_custom_command(
      OUTPUT ${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${ZELT_MAN_OUT}
      COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 LC_ALL=C.UTF-8
              ${HELP2MAN} --no-info --locale=C.UTF-8 --section=1 --name=${${program}_man_name}
              --include=${ZELT_PACKAGING}/${program}.h2m --output=${page} $<TARGET_FILE:${program}>
      COMMAND ${GZIP_PROGRAM} -9nf ${page}
      DEPENDS ${program} ${ZELT_PACKAGING}/${program}.h2m
      COMMENT "Writing the manual page of ${program}"
      VERBATIM)
    list(APPEND ZELT_MAN_PAGES ${page}.gz)
  endforeach()
  add_custom_target(zelt_man ALL DEPENDS ${ZELT_MAN_PAGES})
  install(FILES ${ZELT_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(WARNING "help2man or gzip not found: no manual pages are built or installed")
endif()

# The Debian package.
set(ZELT_PACKAGE_CONTACT "ZELT developers <zelt@example.org>" CACHE STRING "Maintainer of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelt)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${ZELT_PACKAGE_CONTACT})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Candidates' programs run only inside bubblewrap; gcc compiles them for zelt-cli grade --rerun.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "bubblewrap")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "dosbox, fonts-noto-cjk, gcc")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
file(READ ${ZELT_PACKAGING}/description.txt CPACK_DEBIAN_PACKAGE_DESCRIPTION)
string(STRIP "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}" CPACK_DEBIAN_PACKAGE_DESCRIPTION)
# What every Debian package carries in its documentation folder: the copyright and a changelog whose version
# matches the package.
set(ZELT_DEB_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
string(TIMESTAMP ZELT_DEB_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${ZELT_PACKAGING}/changelog.Debian.in ${CMAKE_BINARY_DIR}/debian/changelog.Debian @ONLY)
install(FILES ${ZELT_PACKAGING}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zelt)
if(GZIP_PROGRAM)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz
    COMMAND ${GZIP_PROGRAM} -9nkf ${CMAKE_BINARY_DIR}/debian/changelog.Debian
    DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.Debian
    VERBATIM)
  add_custom_target(zelt_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz)
  install(FILES ${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zelt)
endif()
include(CPack)
