# The Roridu record and its network update.
target_link_libraries(fuzz_roridu_records PRIVATE tideshell)
