# Run by ctest when it starts (see TestSuites.cmake): lists the program's tests and adds one ctest test
# for each suite (or each case of the suites in velmora_test_cases_apart). Expects velmora_test_program,
# velmora_test_prefix, velmora_test_cases_apart and velmora_test_properties.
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

foreach(suite IN LISTS suites)
    # list(FIND) rather than IN_LIST: ctest reads this file without the policies of a project.
    list(FIND velmora_test_cases_apart "${suite}" apart)
    if(NOT apart EQUAL -1)
        foreach(case IN LISTS "names_${suite}")
            set(name "${velmora_test_prefix}${suite}.${case}")
            add_test("${name}" "${velmora_test_program}" "--gtest_filter=${suite}.${case}")
            set_tests_properties("${name}" PROPERTIES ${velmora_test_properties})
        endforeach()
        continue()
    endif()

    set(name "${velmora_test_prefix}${suite}")
    list(LENGTH "names_${suite}" cases)
    add_test("${name}" "${velmora_test_program}" "--gtest_filter=${suite}.*")
    set_tests_properties("${name}" PROPERTIES COST "${cases}" ${velmora_test_properties})
endforeach()
