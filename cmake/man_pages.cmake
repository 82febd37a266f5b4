# kelt_install_man_page(<page.1>): a manual page with the project's version
# filled in, compressed as Debian wants it (gzip -9, no name or time stamp).
find_program(KELT_GZIP gzip)

function(kelt_install_man_page source)
  get_filename_component(name ${source} NAME)
  set(page ${PROJECT_BINARY_DIR}/man/${name})
  configure_file(${source} ${page} @ONLY)
  if(KELT_GZIP)
    add_custom_command(OUTPUT ${page}.gz
                       COMMAND ${KELT_GZIP} -9nc ${page} > ${page}.gz
                       DEPENDS ${page})
    add_custom_target(kelt_man_${name} ALL DEPENDS ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  else()
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endfunction()
