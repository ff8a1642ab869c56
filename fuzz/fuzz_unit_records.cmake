# The unit and vehicle records, their network update and sound curves.
target_link_libraries(fuzz_unit_records PRIVATE tideshell)
