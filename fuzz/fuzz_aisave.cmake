# The AI's save section reader, of the AI library.
target_link_libraries(fuzz_aisave PRIVATE tideai)
