# The game's entity records and the script bridge's class objects.
target_link_libraries(fuzz_gameentity_record PRIVATE tideshell)
