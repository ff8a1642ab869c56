# The frame history of the headless runs, a header of tools/.
target_include_directories(fuzz_frame_history PRIVATE ${PROJECT_SOURCE_DIR}/tools)
