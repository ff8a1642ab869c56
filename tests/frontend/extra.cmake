# The front end over the application shell.
target_link_libraries(${QLR_TEST_TARGET} PRIVATE tideshell)
# The layouts the game ships, for the cases that load them as they stand.
target_compile_definitions(${QLR_TEST_TARGET} PRIVATE TIDEGAME_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
# The game's code, whose texts the English table of the data root must hold.
target_compile_definitions(${QLR_TEST_TARGET} PRIVATE TIDEGAME_SOURCE_DIR="${PROJECT_SOURCE_DIR}/src/ZeveDed")
