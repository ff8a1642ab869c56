# The path-mesh graphs of the AI library against Detour's navigation mesh
# queries (Debian's librecast-dev).
find_library(QLR_DETOUR_LIBRARY Detour REQUIRED)
target_link_libraries(bench_pathmesh PRIVATE tideai ${QLR_DETOUR_LIBRARY})
