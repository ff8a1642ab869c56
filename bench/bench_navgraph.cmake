# A* over the quad-tree graph against boost's grid_graph.
target_link_libraries(bench_navgraph PRIVATE tideshell)
