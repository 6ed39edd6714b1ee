# Read by CTest after the tests of every test program are known (tests/CMakeLists.txt writes
# the tables in front of it): gives each test its label, unit, scripted or realtime, and
# runs the realtime ones alone, so that the load of other tests cannot make them miss a tick.
#
#   _px_test_programs   the test programs; each one's tests are in <program>_TESTS
#   _px_kinds           module=kind: a test program's kind (unit when it is not named)
#   _px_test_kinds      Suite=kind or Suite.Test=kind: tests whose kind is not their program's
#
# A test's name is matched without the instantiation's prefix and the parameter's suffix of
# a parameterised test ("Cases/Px730StopSignal.EndsTheProgramAsExitDoes/Hangup" is
# Px730StopSignal.EndsTheProgramAsExitDoes).
set(_px_matched "")
set(_px_all_known TRUE)
foreach(_program IN LISTS _px_test_programs)
  if(NOT DEFINED ${_program}_TESTS)
    set(_px_all_known FALSE)  # not built yet
  endif()
  string(REGEX REPLACE "_test$" "" _module "${_program}")
  set(_default unit)
  foreach(_entry IN LISTS _px_kinds)
    if(_entry MATCHES "^${_module}=(.*)$")
      set(_default "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  foreach(_test IN LISTS ${_program}_TESTS)
    string(REGEX REPLACE "^[A-Za-z0-9_]+/" "" _bare "${_test}")
    string(REGEX REPLACE "/[^.]*$" "" _bare "${_bare}")
    string(REGEX REPLACE "\\..*$" "" _suite "${_bare}")
    set(_kind "${_default}")
    foreach(_entry IN LISTS _px_test_kinds)
      string(REGEX MATCH "^[^=]*" _name "${_entry}")
      if(_name STREQUAL _suite OR _name STREQUAL _bare)
        string(REGEX REPLACE "^[^=]*=" "" _kind "${_entry}")
        list(APPEND _px_matched "${_name}")
      endif()
    endforeach()
    set_tests_properties("${_test}" PROPERTIES LABELS "${_kind}")
    if(_kind STREQUAL "realtime")
      set_tests_properties("${_test}" PROPERTIES RUN_SERIAL TRUE)
    endif()
  endforeach()
endforeach()

# An entry that names no test any more (renamed, moved) would label nothing: say which, once
# every test program is built.
if(NOT _px_all_known)
  return()
endif()
foreach(_entry IN LISTS _px_test_kinds)
  string(REGEX MATCH "^[^=]*" _name "${_entry}")
  list(FIND _px_matched "${_name}" _at)
  if(_at EQUAL -1)
    message(FATAL_ERROR "tests/CMakeLists.txt: the test kind ${_entry} names no test")
  endif()
endforeach()
