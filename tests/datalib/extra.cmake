# The game's data templates: the library, the description checks, and a small
# second description generated into namespace linktest for the linking tests.
target_link_libraries(${QLR_TEST_TARGET} PRIVATE tidedata tidedatadesc)
set(datalib_linktest_include ${CMAKE_CURRENT_BINARY_DIR}/datalib_linktest)
tidedata_generate(${CMAKE_CURRENT_SOURCE_DIR}/data/datalib/linktest.desc
                  ${datalib_linktest_include}/linktest linktest datalib_linktest_sources NAMESPACE linktest)
target_sources(${QLR_TEST_TARGET} PRIVATE ${datalib_linktest_sources})
target_include_directories(${QLR_TEST_TARGET} PRIVATE ${datalib_linktest_include})

# The full-schema fixture, made by rule from the generated schema (the
# library datalib_fixture_rules, tests/CMakeLists.txt). The tests compare the
# checked-in cache, fuzz seed and golden query file with what it makes; after
# a change to the description, rewrite them with
#   cmake --build <build dir> --target datalib_fixture_update
target_link_libraries(${QLR_TEST_TARGET} PRIVATE datalib_fixture_rules)
add_executable(datalib_fixture ${CMAKE_CURRENT_LIST_DIR}/fixture/make_fixture.cpp)
target_link_libraries(datalib_fixture PRIVATE datalib_fixture_rules)
add_custom_target(datalib_fixture_update
                  COMMAND datalib_fixture ${PROJECT_SOURCE_DIR}
                  COMMENT "Rewriting the full-schema fixture and the golden query file"
                  VERBATIM)
