# Checks the dynamic symbol table of module shared objects: each must define
# PluginMain as a function and export no other symbol (function or data), so
# that the routines of the same name in different modules never interpose.
#   cmake -DNM=<nm> -DDIRS=<dir;...> [-DFILES=<file;...>] -P check_exports.cmake
# Every *.so directly in DIRS is checked, and every file in FILES.

set(objects ${FILES})
foreach(dir ${DIRS})
  file(GLOB found ${dir}/*.so)
  list(APPEND objects ${found})
endforeach()
list(REMOVE_DUPLICATES objects)
list(SORT objects)

set(failures "")
foreach(object ${objects})
  execute_process(COMMAND ${NM} -D --defined-only ${object}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    string(APPEND failures "${object}: nm failed: ${err}\n")
    continue()
  endif()
  string(REPLACE "\n" ";" lines "${out}")
  set(hasEntry FALSE)
  foreach(line ${lines})
    # "<address> <type> <name>"; absolute linker markers (type A) are no code.
    if(line MATCHES "^[0-9a-fA-F]* *([A-Za-z]) ([^ ]+)$")
      set(type ${CMAKE_MATCH_1})
      set(symbol ${CMAKE_MATCH_2})
      if(symbol STREQUAL "PluginMain" AND type STREQUAL "T")
        set(hasEntry TRUE)
      elseif(NOT type STREQUAL "A")
        string(APPEND failures "${object}: exports ${symbol} (${type})\n")
      endif()
    endif()
  endforeach()
  if(NOT hasEntry)
    string(APPEND failures "${object}: does not export the function PluginMain\n")
  endif()
endforeach()

list(LENGTH objects count)
if(failures)
  message(FATAL_ERROR "module export check failed:\n${failures}")
endif()
message(STATUS "${count} module(s) export PluginMain and nothing else")
