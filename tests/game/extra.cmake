# The game's application shell; the start-up cases run the game program on
# copies of its data root.
target_link_libraries(${QLR_TEST_TARGET} PRIVATE tideshell)
add_dependencies(${QLR_TEST_TARGET} Tidegame)
target_compile_definitions(${QLR_TEST_TARGET} PRIVATE TIDEGAME_DIR="${CMAKE_BINARY_DIR}/tidegame")
