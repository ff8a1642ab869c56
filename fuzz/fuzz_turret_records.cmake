# The turret's and the Barque's records and the turret's entity-file keys.
target_link_libraries(fuzz_turret_records PRIVATE tideshell)
