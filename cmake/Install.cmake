# Installation (cmake --install) and the Debian package (cpack -G DEB).
#
# Installed layout below the prefix:
#   bin/zelt, bin/zelt-cli
#   share/zelt/                 the application folder's data: Resource/TC001.zip ..., Resource/pdos/, the DOS
#                               programs, help file, web page (everything the build puts into app/ except the
#                               programs and what a run writes there)
#   share/applications/org.zeltexam.zelt.desktop, share/metainfo/org.zeltexam.zelt.metainfo.xml
#   share/icons/hicolor/scalable/apps/zelt.svg, share/icons/hicolor/NxN/apps/zelt.png
#   share/man/man1/zelt.1.gz, zelt-cli.1.gz
#   share/doc/zelt/copyright, changelog.Debian.gz, NEWS.gz; share/lintian/overrides/zelt
# An installed program finds share/zelt relative to its own folder and works in a per-user copy of it.

include(GNUInstallDirs)

set(ZELT_INSTALL_DATA ${CMAKE_INSTALL_DATADIR}/zelt)

# The programs, and the data of the built application folder. A run from the build folder writes its saved
# exam, unpack folder and status file there; those never go into an installation.
install(TARGETS zelt zelt-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The compilers' version notes (section .comment) go, as Debian's own stripping removes them.
find_program(OBJCOPY_PROGRAM NAMES objcopy)
if(OBJCOPY_PROGRAM)
  foreach(program zelt zelt-cli)
    install(CODE "execute_process(COMMAND \"${OBJCOPY_PROGRAM}\" --remove-section=.comment
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\")")
  endforeach()
endif()
install(DIRECTORY ${ZELT_APP_OUT}/ DESTINATION ${ZELT_INSTALL_DATA}
  PATTERN zelt EXCLUDE
  PATTERN zelt-cli EXCLUDE
  PATTERN Reload EXCLUDE
  PATTERN MyTestTime EXCLUDE
  PATTERN MyNumberT EXCLUDE
  PATTERN ZELT_2TC.ini EXCLUDE
  PATTERN .zelt-data EXCLUDE
  REGEX "/Resource/[Tt][Ee][Mm][Pp]$" EXCLUDE)

# Desktop entry, AppStream metainfo (its release list made from NEWS), icons. Every screenshot the metainfo names
# is a file of the repository.
set(ZELT_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
install(FILES ${ZELT_PACKAGING}/${ZELT_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
set(ZELT_METAINFO ${CMAKE_BINARY_DIR}/packaging/${ZELT_APP_ID}.metainfo.xml)
configure_file(${ZELT_PACKAGING}/${ZELT_APP_ID}.metainfo.xml.in ${ZELT_METAINFO} @ONLY)
file(READ ${ZELT_METAINFO} metainfo)
string(REGEX MATCHALL "${ZELT_SCREENSHOT_URL}/[^<]+" screenshots "${metainfo}")
foreach(url IN LISTS screenshots)
  string(REPLACE "${ZELT_SCREENSHOT_URL}/" "" name "${url}")
  if(NOT EXISTS ${ZELT_PACKAGING}/screenshots/${name})
    message(FATAL_ERROR "The AppStream data names the screenshot ${name}, not in packaging/screenshots")
  endif()
endforeach()
install(FILES ${ZELT_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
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

# The Debian package. Its version, changelog and maintainer come from cmake/Release.cmake; scripts/package.sh
# builds it with Debian's hardening flags and checks it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelt)
set(CPACK_PACKAGE_VERSION ${ZELT_PACKAGE_VERSION})
set(CPACK_PACKAGE_CONTACT ${ZELT_MAINTAINER})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ZELT_DEB_REVISION})
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beside the libraries (QScintilla's libqscintilla2-qt6-15 among them, found by shlibdeps): bubblewrap, gcc and the
# C library's headers and start files (libc6-dev, which gcc only recommends) build and run the candidates' programs
# (the code editor's 编译运行, zelt-cli grade --rerun, bank verify). DOSBox runs the
# DOS box (without it a terminal opens), the Noto CJK fonts draw the Chinese texts in their Simplified forms, Qt's
# translations put the standard dialog buttons into Chinese; the program runs without any of these three. The exam
# history is an SQLite database opened through Qt's SQLite driver, a plugin loaded at run time that shlibdeps
# cannot see: libqt6sql6-sqlite.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "bubblewrap, gcc, libc6-dev | libc-dev, libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "dosbox, fonts-noto-cjk, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
file(READ ${ZELT_PACKAGING}/description.txt CPACK_DEBIAN_PACKAGE_DESCRIPTION)
string(STRIP "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}" CPACK_DEBIAN_PACKAGE_DESCRIPTION)

# What every Debian package carries in its documentation folder: the machine-readable copyright, a changelog
# whose newest entry is the package's version, and the upstream release notes. The package's own lintian
# overrides, each with its reason, are in packaging/lintian-overrides.
set(ZELT_DOC ${CMAKE_BINARY_DIR}/doc)
configure_file(${ZELT_PACKAGING}/copyright.in ${ZELT_DOC}/copyright @ONLY)
file(CONFIGURE OUTPUT ${ZELT_DOC}/changelog.Debian CONTENT "${ZELT_DEB_CHANGELOG}")
install(FILES ${ZELT_DOC}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zelt)
install(FILES ${ZELT_PACKAGING}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME zelt)
configure_file(${CMAKE_SOURCE_DIR}/NEWS ${ZELT_DOC}/NEWS COPYONLY)
if(GZIP_PROGRAM)
  set(ZELT_DOC_GZ)
  foreach(doc changelog.Debian NEWS)
    add_custom_command(
      OUTPUT ${ZELT_DOC}/${doc}.gz
      COMMAND ${GZIP_PROGRAM} -9nkf ${ZELT_DOC}/${doc}
      DEPENDS ${ZELT_DOC}/${doc}
      VERBATIM)
    list(APPEND ZELT_DOC_GZ ${ZELT_DOC}/${doc}.gz)
  endforeach()
  add_custom_target(zelt_changelog ALL DEPENDS ${ZELT_DOC_GZ})
  install(FILES ${ZELT_DOC_GZ} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zelt)
endif()
include(CPack)
