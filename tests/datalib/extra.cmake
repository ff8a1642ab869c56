# The game's data templates: the library, the description checks, and a small
# second description generated into namespace linktest for the linking tests.
target_link_libraries(${QLR_TEST_TARGET} PRIVATE tidedata tidedatadesc)
set(datalib_linktest_include ${CMAKE_CURRENT_BINARY_DIR}/datalib_linktest)
tidedata_generate(${CMAKE_CURRENT_SOURCE_DIR}/data/datalib/linktest.desc
                  ${datalib_linktest_include}/linktest linktest datalib_linktest_sources NAMESPACE linktest)
target_sources(${QLR_TEST_TARGET} PRIVATE ${datalib_linktest_sources})
target_include_directories(${QLR_TEST_TARGET} PRIVATE ${datalib_linktest_include})
