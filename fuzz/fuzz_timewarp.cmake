# The time warp's save record, read by the session's block and the warp.
target_link_libraries(fuzz_timewarp PRIVATE tideshell)
