# Cross-build for 32-bit Windows with Debian's mingw-w64. The POSIX thread
# model compiler: the Win32 one has no std::thread or std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(KELT_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${KELT_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KELT_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KELT_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KELT_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs run on a machine without the compiler's run-time DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests and discovery run the programs under Wine (set up in CMakeLists.txt).
find_program(KELT_WINE NAMES wine wine64)
# Import libraries of kelt.dll.
find_program(KELT_DLLTOOL NAMES ${KELT_MINGW_PREFIX}-dlltool REQUIRED)
