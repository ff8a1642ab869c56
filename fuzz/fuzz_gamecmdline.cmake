# The game's start-up parameters, and its start on a copy of the data root.
target_link_libraries(fuzz_gamecmdline PRIVATE tideshell)
target_include_directories(fuzz_gamecmdline PRIVATE ${PROJECT_SOURCE_DIR}/tests)
add_dependencies(fuzz_gamecmdline tidegame_data)
target_compile_definitions(fuzz_gamecmdline PRIVATE TIDEGAME_DIR="${CMAKE_BINARY_DIR}/tidegame")
