# The game's server, client and network module.
target_link_libraries(fuzz_netpackets PRIVATE tideshell)
