# The carrier's repair system: its records and the calls of a carrier and
# the scripts on it.
target_link_libraries(fuzz_repairsave PRIVATE tideshell)
target_include_directories(fuzz_repairsave PRIVATE ${PROJECT_SOURCE_DIR}/tests)
