# The Rizir's and its cargo hook's records and the Rizir's network update.
target_link_libraries(fuzz_rizir_records PRIVATE tideshell)
