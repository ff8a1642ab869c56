# The AI script module's natives, of the AI library and of the game's script
# bridge.
target_link_libraries(fuzz_ainatives PRIVATE tideshell)
