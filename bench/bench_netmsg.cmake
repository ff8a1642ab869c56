# The game's input records; the peer packs with msgpack-c (header-only).
target_link_libraries(bench_netmsg PRIVATE tideshell)
target_compile_definitions(bench_netmsg PRIVATE MSGPACK_NO_BOOST)
