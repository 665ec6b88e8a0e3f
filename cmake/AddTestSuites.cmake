# Run by ctest when it starts (see TestSuites.cmake): lists the program's tests and adds one ctest test
# for each suite (or each case of the suites in velmora_test_cases_apart, or of every suite when
# velmora_test_every_case_apart is true). Expects velmora_test_program, velmora_test_prefix,
# velmora_test_cases_apart, velmora_test_every_case_apart, velmora_test_jack_tests,
# velmora_test_jack_timeout, velmora_test_jack_time_after_turn and velmora_test_properties.
execute_process(COMMAND "${velmora_test_program}" --gtest_list_tests
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
get_filename_component(program_name "${velmora_test_program}" NAME)

if(NOT result EQUAL 0)
    # A program that cannot list its tests (not built, or failing at start) fails as one test.
    add_test("${program_name}.ListTests" "${velmora_test_program}" --gtest_list_tests)
    return()
endif()

# Parameter comments may hold characters that lists do not keep; only names matter here.
string(REGEX REPLACE "#[^\n]*" "" listing "${listing}")
string(REGEX REPLACE "[][;]" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(suites "")
set(suite "")
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ]+)\\.[ ]*$")
        set(suite "${CMAKE_MATCH_1}")
        list(APPEND suites "${suite}")
    elseif(line MATCHES "^  ([^ ]+)" AND NOT suite STREQUAL "")
        list(APPEND "names_${suite}" "${CMAKE_MATCH_1}")
    endif()
endforeach()

# Gives the test the properties asked for, and a JACK test its place in ctest's queue of JACK tests
# (see TestSuites.cmake). ctest has no set_property here: the labels and the environment asked for are
# merged into the test's own.
function(velmora_set_test_properties name)
    set(labels "")
    set(environment "")
    list(LENGTH velmora_test_properties count)
    set(index 0)

    while(index LESS count)
        math(EXPR valueIndex "${index} + 1")
        list(GET velmora_test_properties ${index} key)
        list(GET velmora_test_properties ${valueIndex} value)

        if(key STREQUAL "LABELS")
            list(APPEND labels "${value}")
        elseif(key STREQUAL "ENVIRONMENT")
            list(APPEND environment "${value}")
        else()
            set_tests_properties("${name}" PROPERTIES "${key}" "${value}")
        endif()

        math(EXPR index "${index} + 2")
    endwhile()

    set(turn "none")

    foreach(pattern IN LISTS velmora_test_jack_tests)
        if(name MATCHES "${pattern}")
            set(turn "ctest")
        endif()
    endforeach()

    if(turn STREQUAL "ctest")
        list(APPEND labels jack)
        # The line is the one tests/support/JackServerLock.cpp writes when the test's turn comes.
        set_tests_properties("${name}" PROPERTIES RESOURCE_LOCK velmora-jack-servers
            TIMEOUT "${velmora_test_jack_timeout}"
            TIMEOUT_AFTER_MATCH "${velmora_test_jack_time_after_turn};JACK test servers: this test's turn")
    endif()

    list(APPEND environment "VELMORA_JACK_TURN=${turn}")
    set_tests_properties("${name}" PROPERTIES ENVIRONMENT "${environment}")

    if(NOT labels STREQUAL "")
        set_tests_properties("${name}" PROPERTIES LABELS "${labels}")
    endif()
endfunction()

foreach(suite IN LISTS suites)
    # list(FIND) rather than IN_LIST: ctest reads this file without the policies of a project.
    list(FIND velmora_test_cases_apart "${suite}" apart)
    if(velmora_test_every_case_apart OR NOT apart EQUAL -1)
        foreach(case IN LISTS "names_${suite}")
            set(name "${velmora_test_prefix}${suite}.${case}")
            add_test("${name}" "${velmora_test_program}" "--gtest_filter=${suite}.${case}")
            velmora_set_test_properties("${name}")
        endforeach()
        continue()
    endif()

    set(name "${velmora_test_prefix}${suite}")
    list(LENGTH "names_${suite}" cases)
    add_test("${name}" "${velmora_test_program}" "--gtest_filter=${suite}.*")
    set_tests_properties("${name}" PROPERTIES COST "${cases}")
    velmora_set_test_properties("${name}")
endforeach()
