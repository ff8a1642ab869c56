# The repository's game data, whose start script the tests load.
target_compile_definitions(${QLR_TEST_TARGET} PRIVATE QLR_GAME_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
# The engine's headless program over the repository's data with a short run
# of its quay world, drawn through the world's render pass.
add_test(NAME qlr_headless_world COMMAND qlr_headless ${PROJECT_SOURCE_DIR}/data -worldframes 12)
set_tests_properties(qlr_headless_world PROPERTIES TIMEOUT 300)
if(QLR_TSAN)
  # It runs there too: the pipeline's job threads under the race check.
  add_dependencies(qlr_tsan_tests qlr_headless)
endif()
