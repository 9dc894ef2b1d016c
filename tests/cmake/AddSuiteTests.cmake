# Run by CTest when it reads the test list (see vantrel_add_test): lists the cases of one test
# program and adds CTest tests for them, so that cases share a process: starting a test process
# costs more than most cases do. The suites named in VANTREL_SUITE_CASE_BY_CASE (cases that need
# a process each) give a test per case; those named in VANTREL_SUITE_ALONE a test each.
#
# Set by the including file: VANTREL_SUITE_PROGRAM, VANTREL_SUITE_TIMEOUT, VANTREL_SUITE_ENV,
# VANTREL_SUITE_DIR (working folder), VANTREL_SUITE_CASE_BY_CASE, VANTREL_SUITE_ALONE,
# VANTREL_SUITE_CACHE and VANTREL_SUITE_SETTINGS (the including file).
# A program's main ends with exit status 77 when cases were skipped and none failed
# (support/RunTests.h): CTest reports such a test as skipped.

# Adds to `tests` the entries of one suite: the cases of a parameterized suite in runs of up to
# eight (a run is named after its first case and how many follow it); each case alone when the
# suite is named in VANTREL_SUITE_CASE_BY_CASE; the suite whole when it is named in
# VANTREL_SUITE_ALONE; else the suite joins the run of whole suites (up to eight, named after them
# all, so that `ctest -R` finds each suite by its name).
macro(vantrel_suite_tests)
  list(LENGTH cases count)
  list(FIND VANTREL_SUITE_CASE_BY_CASE "${suite}" case_by_case)
  list(FIND VANTREL_SUITE_ALONE "${suite}" alone)
  if(count EQUAL 0)
  elseif(case_by_case GREATER -1)
    foreach(case IN LISTS cases)
      list(APPEND tests "${suite}.${case}|${suite}.${case}|1|slow")
    endforeach()
  elseif(suite MATCHES "/")
    set(run "")
    foreach(case IN LISTS cases)
      list(APPEND run "${suite}.${case}")
      list(LENGTH run run_length)
      if(run_length EQUAL 8)
        vantrel_run_test()
      endif()
    endforeach()
    vantrel_run_test()
  elseif(alone GREATER -1)
    list(APPEND tests "${suite}|${suite}.*|${count}|slow")
  else()
    list(APPEND suite_run "${suite}")
    math(EXPR suite_run_cases "${suite_run_cases} + ${count}")
    list(LENGTH suite_run suite_run_length)
    if(suite_run_length EQUAL 8)
      vantrel_suite_run_test()
    endif()
  endif()
endmacro()

macro(vantrel_suite_run_test)
  list(LENGTH suite_run suite_run_length)
  if(suite_run_length GREATER 0)
    string(REPLACE ";" "+" run_name "${suite_run}")
    list(TRANSFORM suite_run APPEND ".*")
    string(REPLACE ";" ":" run_filter "${suite_run}")
    list(APPEND tests "${run_name}|${run_filter}|${suite_run_cases}|quick")
    set(suite_run "")
    set(suite_run_cases 0)
  endif()
endmacro()

macro(vantrel_run_test)
  list(LENGTH run run_length)
  if(run_length GREATER 0)
    list(GET run 0 first)
    math(EXPR following "${run_length} - 1")
    set(run_name "${first}")
    if(following GREATER 0)
      string(APPEND run_name "+${following}")
    endif()
    string(REPLACE ";" ":" run_filter "${run}")
    list(APPEND tests "${run_name}|${run_filter}|${run_length}|slow")
    set(run "")
  endif()
endmacro()

if(NOT EXISTS "${VANTREL_SUITE_PROGRAM}")
  add_test("${VANTREL_SUITE_PROGRAM}_NOT_BUILT" "${VANTREL_SUITE_PROGRAM}")
  return()
endif()

# The list is made again when the program, this file or the settings are newer than it.
set(stale FALSE)
foreach(source "${VANTREL_SUITE_PROGRAM}" "${CMAKE_CURRENT_LIST_FILE}" "${VANTREL_SUITE_SETTINGS}")
  if(NOT EXISTS "${VANTREL_SUITE_CACHE}" OR "${source}" IS_NEWER_THAN "${VANTREL_SUITE_CACHE}")
    set(stale TRUE)
  endif()
endforeach()
if(stale)
  execute_process(
    COMMAND "${VANTREL_SUITE_PROGRAM}" --gtest_list_tests
    WORKING_DIRECTORY "${VANTREL_SUITE_DIR}"
    TIMEOUT 60
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE listing_errors
    RESULT_VARIABLE listing_result)
  if(NOT listing_result EQUAL 0)
    message(FATAL_ERROR "${VANTREL_SUITE_PROGRAM} --gtest_list_tests failed (${listing_result}):\n"
      "${listing}\n${listing_errors}")
  endif()

  # A suite line is "Suite." (or "Prefix/Suite/0.  # TypeParam = ..."), a case line "  Case" with an
  # optional "  # GetParam() = ..." after it. Each entry of `tests` is "name|filter|cases|kind", the
  # kind "slow" for the suites that run apart (alone, case by case, or a parameterized suite's run)
  # and "quick" for a run of whole quick suites.
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  list(APPEND lines "END_OF_LIST.")
  set(suite "")
  set(cases "")
  set(suite_run "")
  set(suite_run_cases 0)
  set(content "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "  #.*$" "" line "${line}")
    if(line MATCHES "^([^ ]+)\\.$")
      set(next_suite "${CMAKE_MATCH_1}")  # before any other match resets it
      vantrel_suite_tests()
      set(suite "${next_suite}")
      set(cases "")
    elseif(line MATCHES "^  ([^ ]+)$" AND NOT suite STREQUAL "")
      set(case "${CMAKE_MATCH_1}")
      if(NOT case MATCHES "^DISABLED_" AND NOT suite MATCHES "^DISABLED_")
        list(APPEND cases "${case}")
      endif()
    endif()
  endforeach()
  vantrel_suite_run_test()

  foreach(entry IN LISTS tests)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 filter)
    list(GET parts 2 cases)
    list(GET parts 3 kind)
    # A fresh build folder has no times of earlier runs, by which CTest starts the longest tests
    # first; until it has, the slow ones start before the quick runs, so that none of them is
    # left to run alone at the end.
    set(cost 1)
    if(kind STREQUAL "slow")
      set(cost 10)
    endif()
    # A hang is caught by the timeout; a suite gets its cases' time, up to a quarter of an hour.
    math(EXPR timeout "${VANTREL_SUITE_TIMEOUT} * ${cases}")
    set(ceiling 900)
    if(VANTREL_SUITE_TIMEOUT GREATER ceiling)
      set(ceiling ${VANTREL_SUITE_TIMEOUT})
    endif()
    if(timeout GREATER ceiling)
      set(timeout ${ceiling})
    endif()
    string(APPEND content
      "add_test([==[${name}]==] [==[${VANTREL_SUITE_PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${VANTREL_SUITE_DIR}]==]"
      " ENVIRONMENT [==[${VANTREL_SUITE_ENV}]==] TIMEOUT ${timeout} COST ${cost} RESOURCE_GROUPS cpus:1"
      " SKIP_RETURN_CODE 77)\n")
  endforeach()
  file(WRITE "${VANTREL_SUITE_CACHE}" "${content}")
endif()

include("${VANTREL_SUITE_CACHE}")
