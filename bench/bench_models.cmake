# GLM (header-only) for the node-transform comparison; zlib for the plain
# inflate the level reader is measured against.
find_path(GLM_INCLUDE_DIR glm/glm.hpp REQUIRED)
target_include_directories(bench_models PRIVATE ${GLM_INCLUDE_DIR})
target_compile_definitions(bench_models PRIVATE GLM_ENABLE_EXPERIMENTAL GLM_FORCE_SILENT_WARNINGS)
find_package(ZLIB REQUIRED)
target_link_libraries(bench_models PRIVATE ZLIB::ZLIB)
