# The cache is read by the game's data templates.
target_link_libraries(fuzz_dbex PRIVATE tidedata)
