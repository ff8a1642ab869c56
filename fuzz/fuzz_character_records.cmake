# The character's save record with the ragdoll pose and its network update.
target_link_libraries(fuzz_character_records PRIVATE tideshell)
