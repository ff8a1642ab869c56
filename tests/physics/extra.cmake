# The repository's game data, whose start script the tests load.
target_compile_definitions(${QLR_TEST_TARGET} PRIVATE QLR_GAME_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
