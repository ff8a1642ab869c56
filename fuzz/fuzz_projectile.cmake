# The projectile blocks and network messages, over the game's libraries.
target_link_libraries(fuzz_projectile PRIVATE tideshell)
