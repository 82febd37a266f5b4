# The headers the Windows zip ships: the C interface's, and the component's
# C++ ones an integrator includes ("control/mirra_host_control.h"), without
# the system layers' own and those of what Windows does not build (network
# ports, device watching). Each must compile alone: one source a header, in a
# library that is part of the build. scripts/windows-pack reads the list.
set(src ${PROJECT_SOURCE_DIR}/src)
file(GLOB_RECURSE component_headers RELATIVE ${src} CONFIGURE_DEPENDS
     ${src}/platform/*.h ${src}/link/*.h ${src}/control/*.h)
list(FILTER component_headers EXCLUDE REGEX "^(platform/(posix|win32)/|control/dialogs/)")
list(REMOVE_ITEM component_headers platform/device_watcher.h platform/network_device.h)
list(SORT component_headers)

set(alone ${PROJECT_BINARY_DIR}/headers-alone)
set(alone_sources)
foreach(header ${component_headers})
  string(MAKE_C_IDENTIFIER ${header} id)
  set(file ${alone}/${id}.cpp)
  if(NOT EXISTS ${file})
    file(WRITE ${file} "#include \"${header}\"\n")
  endif()
  list(APPEND alone_sources ${file})
endforeach()
foreach(header kelt.h kelt_commands.h)
  string(MAKE_C_IDENTIFIER ${header} id)
  file(WRITE ${alone}/${id}.c "#include \"${header}\"\nint kelt_alone_${id}(void) { return KELT_OK; }\n")
  list(APPEND alone_sources ${alone}/${id}.c)
endforeach()
enable_language(C)
add_library(kelt_headers_alone OBJECT ${alone_sources})
target_include_directories(kelt_headers_alone PRIVATE ${src} $<TARGET_PROPERTY:kelt_capi,INTERFACE_INCLUDE_DIRECTORIES>)
add_dependencies(kelt_headers_alone kelt_capi)
set_target_properties(kelt_headers_alone PROPERTIES C_STANDARD 99 C_EXTENSIONS OFF)
target_compile_options(kelt_headers_alone PRIVATE -Wall -Wextra -Werror)

list(TRANSFORM component_headers PREPEND "${src}/")
list(JOIN component_headers "\n" listed)
file(WRITE ${PROJECT_BINARY_DIR}/shipped-headers.txt "${listed}\n")
