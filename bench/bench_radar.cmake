# The radar detection and the overlay's grouping against Boost.Geometry's
# rtree with Boost.Graph's connected components.
target_link_libraries(bench_radar PRIVATE tideshell)
