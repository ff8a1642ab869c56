# The strategic map's Voronoi generator against Boost.Polygon's Voronoi
# builder (header-only, libboost-dev) and CGAL's Delaunay triangulation
# (header-only over GMP and MPFR, libcgal-dev).
target_link_libraries(bench_voronoi PRIVATE tideshell gmp mpfr)
