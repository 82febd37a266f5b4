# What `cmake --install` puts where: the programs, their manual pages, the
# desktop entry, the application icon in the hicolor theme (SVG and PNG
# sizes), the AppStream metainfo, and the package's copyright and changelog.
include(GNUInstallDirs)

set(KELT_APP_ID ar.orvex.kelt)
# The day of this version, for the metainfo and the package's changelog.
set(KELT_RELEASE_DATE 2026-12-13)
set(KELT_RELEASE_DATE_RFC2822 "Sun, 13 Dec 2026 00:00:00 +0000")
set(KELT_DEB_VERSION ${PROJECT_VERSION}-1)

set(resources ${PROJECT_SOURCE_DIR}/resources)
set(generated ${PROJECT_BINARY_DIR}/install)

if(TARGET kelt)
  install(TARGETS kelt RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  kelt_install_man_page(${resources}/man/kelt.1)

  install(FILES ${resources}/desktop/${KELT_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  configure_file(${resources}/desktop/${KELT_APP_ID}.metainfo.xml ${generated}/${KELT_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${generated}/${KELT_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  install(FILES ${resources}/icons/kelt.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${KELT_APP_ID}.svg)
  foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${resources}/icons/kelt-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${KELT_APP_ID}.png)
  endforeach()
endif()

install(TARGETS kelt-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
kelt_install_man_page(${resources}/man/kelt-sim.1)

# The package's own documents: its copyright, and a changelog compressed the
# way Debian wants it (gzip -9, no name or time stamp inside).
set(docdir ${CMAKE_INSTALL_DATADIR}/doc/kelt)
install(FILES ${resources}/debian/copyright DESTINATION ${docdir})
install(FILES ${resources}/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME kelt)
configure_file(${resources}/debian/changelog.Debian.in ${generated}/changelog.Debian @ONLY)
if(KELT_GZIP)
  add_custom_command(OUTPUT ${generated}/changelog.Debian.gz
                     COMMAND ${KELT_GZIP} -9nc ${generated}/changelog.Debian > ${generated}/changelog.Debian.gz
                     DEPENDS ${generated}/changelog.Debian)
  add_custom_target(kelt_changelog ALL DEPENDS ${generated}/changelog.Debian.gz)
  install(FILES ${generated}/changelog.Debian.gz DESTINATION ${docdir})
endif()
