# The cameras' save records and the camera message.
target_link_libraries(fuzz_camerasave PRIVATE tideshell)
