# The header-only libraries of the command line, for the Windows build: their
# Debian packages put them under /usr/include, which the cross-compiler must
# not search as a whole (the C library's headers there are Linux ones).
# Included by every library that uses them; the first one stages them.
if(TARGET CLI11::CLI11)
  return()
endif()
set(KELT_HOST_INCLUDE /usr/include CACHE PATH "Where the header-only libraries lie")
set(staged ${PROJECT_BINARY_DIR}/host-headers)
foreach(folder CLI nlohmann)
  if(NOT EXISTS ${staged}/${folder})
    file(COPY ${KELT_HOST_INCLUDE}/${folder} DESTINATION ${staged})
  endif()
endforeach()
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${staged})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${staged})
