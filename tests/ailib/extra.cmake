# The AI library with the stand-ins that give its path search graphs,
# threat maps and agents. The ThreadSanitizer tree's program, of the threaded
# cases only, links just these; elsewhere the program runs over the game's
# libraries with the stand-ins the game's set-up chooses.
if(QLR_TSAN)
  target_link_libraries(${QLR_TEST_TARGET} PRIVATE tidenavstandins)
else()
  target_link_libraries(${QLR_TEST_TARGET} PRIVATE tideshell)
  # The data root's navigation graph file of the test world.
  add_dependencies(${QLR_TEST_TARGET} tidegame_data)
  target_compile_definitions(${QLR_TEST_TARGET} PRIVATE TIDEGAME_DIR="${CMAKE_BINARY_DIR}/tidegame")
endif()
# The experts' and behaviours' tests compile on their own, leaving the
# unity batches of the others as they were.
set_source_files_properties(${dir}/test_experts.cpp ${dir}/test_behaviors.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
