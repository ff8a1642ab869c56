# Box queries over the AI's object index against Boost.Geometry's rtree
# (header-only, libboost-dev).
target_link_libraries(bench_objectindex PRIVATE tideai)
