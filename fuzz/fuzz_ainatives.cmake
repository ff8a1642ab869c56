# The AI script module's natives, of the AI library.
target_link_libraries(fuzz_ainatives PRIVATE tideai)
