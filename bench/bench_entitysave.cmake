# The interactive entity's save against cereal's binary archive (libcereal-dev, header only).
target_link_libraries(bench_entitysave PRIVATE tideshell)
