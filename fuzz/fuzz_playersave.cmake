# The player object, its storages and the player-list message.
target_link_libraries(fuzz_playersave PRIVATE tideshell)
target_include_directories(fuzz_playersave PRIVATE ${PROJECT_SOURCE_DIR}/tests)
