# Rizirs with cargo joints against plain Bullet bodies and spring constraints.
target_link_libraries(bench_rizir PRIVATE tideshell)
