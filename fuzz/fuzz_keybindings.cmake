# The options menu's settings read and the controls module's key bindings.
target_link_libraries(fuzz_keybindings PRIVATE tideshell)
