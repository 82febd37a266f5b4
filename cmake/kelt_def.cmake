# The .def of kelt.dll from the linker's list of exports: each function by its
# decorated name (kelt_open@16 on 32-bit Windows), which dlltool -k maps to
# the plain name the DLL exports.
#   cmake -DIN=exports.def -DOUT=kelt.def -P kelt_def.cmake
file(STRINGS ${IN} lines)
set(text "LIBRARY kelt.dll\nEXPORTS\n")
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]+([A-Za-z_][A-Za-z0-9_]*)( = ([A-Za-z_][A-Za-z0-9_]*@[0-9]+))?")
    if(CMAKE_MATCH_3)
      string(APPEND text "    ${CMAKE_MATCH_3}\n")
    else()
      string(APPEND text "    ${CMAKE_MATCH_1}\n")
    endif()
  endif()
endforeach()
file(WRITE ${OUT} "${text}")
