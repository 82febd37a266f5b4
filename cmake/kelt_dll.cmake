# kelt.dll: its functions exported by their plain names (the stdcall "@n" of
# 32-bit Windows dropped, as Visual Basic, Delphi and P/Invoke look them up),
# a kelt.def that keeps the decorated names the linkers need, import libraries
# made from it by dlltool (libkelt.dll.a for mingw, kelt.lib for Visual C++),
# and a version resource.
set_target_properties(kelt_capi PROPERTIES PREFIX "" IMPORT_PREFIX "lib" IMPORT_SUFFIX ".dll.a")
enable_language(RC)
set(KELT_FILE_DESCRIPTION "KELT: componente para impresoras fiscales Mirra, interfaz C")
set(KELT_ORIGINAL_FILENAME kelt.dll)
set(KELT_FILE_TYPE VFT_DLL)
configure_file(${PROJECT_SOURCE_DIR}/resources/windows/version.rc.in ${CMAKE_CURRENT_BINARY_DIR}/kelt.rc @ONLY)
target_sources(kelt_capi PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/kelt.rc)

set(exports ${CMAKE_CURRENT_BINARY_DIR}/kelt-exports.def)
set(def ${CMAKE_CURRENT_BINARY_DIR}/kelt.def)
target_link_options(kelt_capi PRIVATE -Wl,--kill-at -Wl,--output-def,${exports})
if(CMAKE_SYSTEM_PROCESSOR MATCHES "86$")
  set(machine i386)
else()
  set(machine i386:x86-64)
endif()
add_custom_command(TARGET kelt_capi POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DIN=${exports} -DOUT=${def} -P ${PROJECT_SOURCE_DIR}/cmake/kelt_def.cmake
  COMMAND ${KELT_DLLTOOL} --machine ${machine} -k -d ${def} -D kelt.dll -l ${CMAKE_CURRENT_BINARY_DIR}/kelt.lib
  COMMAND ${KELT_DLLTOOL} --machine ${machine} -k -d ${def} -D kelt.dll -l $<TARGET_LINKER_FILE:kelt_capi>
  COMMENT "Import libraries of kelt.dll for mingw and Visual C++"
  VERBATIM)
