# Registers a GoogleTest program's tests with ctest one test suite at a time: ctest runs the program once
# for each suite (--gtest_filter=Suite.*), so that the cases of a suite share one process start instead
# of paying for one each, while suites stay apart from each other. The suites are listed when ctest
# starts, from the program as it is then built.
#
#   velmora_add_test_suites(target [PREFIX text] [EVERY_CASE_APART] [CASES_APART suite ...]
#                           [PROPERTIES name value ...])
#
# A prefix goes before each suite's name (for programs built twice). The suites named after CASES_APART
# (or all, with EVERY_CASE_APART) run each case in a process of its own, as ctest test "Suite.Case".
# Each suite's cost is its number of cases, so that ctest starts the largest suites first.
#
# The tests whose names match a regular expression of VELMORA_JACK_TESTS start JACK test servers, which
# take turns across processes (tests/support/JackServerLock.h). ctest runs them one at a time itself
# (a resource lock, label "jack"), so that a test spends none of its time-out waiting for its turn and
# the waiting one leaves its slot to other tests. The other tests may start no JACK server at all: the
# lock tells them to be listed instead of letting them wait. JACK tests of other ctest runs (other
# checkouts, CI) are not ctest's to schedule: a JACK test may wait for them as long as the lock lets it
# (900 s, tests/support/JackTestServer.h), and has the test script's 600 s from the moment it says that
# its turn has come.
set(VELMORA_JACK_TEST_TIMEOUT 1500)
set(VELMORA_JACK_TEST_TIME_AFTER_TURN 600)
function(velmora_add_test_suites target)
    cmake_parse_arguments(ARG "EVERY_CASE_APART" "PREFIX" "CASES_APART;PROPERTIES" ${ARGN})
    set(jackTests "")
    foreach(pattern IN LISTS VELMORA_JACK_TESTS)
        string(APPEND jackTests " [==[${pattern}]==]")
    endforeach()
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
    set(properties "")
    foreach(item IN LISTS ARG_PROPERTIES)
        string(APPEND properties " [==[${item}]==]")
    endforeach()
    file(GENERATE OUTPUT "${script}" CONTENT
"set(velmora_test_program [==[$<TARGET_FILE:${target}>]==])
set(velmora_test_prefix [==[${ARG_PREFIX}]==])
set(velmora_test_cases_apart ${ARG_CASES_APART})
set(velmora_test_every_case_apart ${ARG_EVERY_CASE_APART})
set(velmora_test_jack_tests${jackTests})
set(velmora_test_jack_timeout ${VELMORA_JACK_TEST_TIMEOUT})
set(velmora_test_jack_time_after_turn ${VELMORA_JACK_TEST_TIME_AFTER_TURN})
set(velmora_test_properties${properties})
include([==[${PROJECT_SOURCE_DIR}/cmake/AddTestSuites.cmake]==])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
