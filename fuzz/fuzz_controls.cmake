# The controls module's settings read and the player controller.
target_link_libraries(fuzz_controls PRIVATE tideshell)
