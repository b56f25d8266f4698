# Run by ctest after the tests (CTEST_CUSTOM_POST_TEST): prints why each
# skipped test skipped. GoogleTest writes the reason on the line after
# "file:line: Skipped"; ctest keeps it in its log but shows only "Skipped".
#   cmake -DDIR=<build folder> -P skip_reasons.cmake
foreach(f LastTest.log.tmp LastTest.log)
  if(EXISTS "${DIR}/Testing/Temporary/${f}")
    file(STRINGS "${DIR}/Testing/Temporary/${f}" lines)
    break()
  endif()
endforeach()
set(test "")
set(take OFF)
foreach(line IN LISTS lines)
  if(take)
    message(NOTICE "skipped ${test}: ${line}")
    set(take OFF)
  elseif(line MATCHES "^[0-9]+/[0-9]+ Test: (.*)$")
    set(test "${CMAKE_MATCH_1}")
  elseif(line MATCHES ": Skipped$")
    set(take ON)
  endif()
endforeach()
