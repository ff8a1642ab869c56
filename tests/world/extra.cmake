# The repository's game data, whose start script the tests load.
target_compile_definitions(${QLR_TEST_TARGET} PRIVATE QLR_GAME_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
# The engine's headless program over the repository's data with a short run
# of its quay world, drawn through the world's render pass. Not in the
# ThreadSanitizer tree: there it takes four minutes, and the pipeline's job
# threads are raced by the pipeline tests already.
if(NOT QLR_TSAN)
  add_test(NAME qlr_headless_world COMMAND qlr_headless ${PROJECT_SOURCE_DIR}/data -worldframes 12)
  set_tests_properties(qlr_headless_world PROPERTIES TIMEOUT 900)
endif()
# The data folder's noise textures are what their tool writes (the
# ThreadSanitizer tree builds only the threaded test programs, not the tool).
if(NOT QLR_TSAN)
  add_test(NAME qlr_noisetextures_data
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:qlr_noisetextures> -DDATA=${PROJECT_SOURCE_DIR}/data
                   -DWORK=${CMAKE_CURRENT_BINARY_DIR}/noisetextures -P ${CMAKE_CURRENT_LIST_DIR}/noise_textures.cmake)
endif()
