# The drone's save record.
target_link_libraries(fuzz_drone_records PRIVATE tideshell)
