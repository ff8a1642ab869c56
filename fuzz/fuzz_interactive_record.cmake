# The interactive entity and its records.
target_link_libraries(fuzz_interactive_record PRIVATE tideshell)
