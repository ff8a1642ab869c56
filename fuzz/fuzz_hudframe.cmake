# The HUD frame's save record, read by the frame and by the HUD object.
target_link_libraries(fuzz_hudframe PRIVATE tideshell)
