# GLM (header-only) for the sampling comparison, pugixml for the start-up
# files' comparison.
find_path(GLM_INCLUDE_DIR glm/glm.hpp REQUIRED)
target_include_directories(bench_anim PRIVATE ${GLM_INCLUDE_DIR})
target_compile_definitions(bench_anim PRIVATE GLM_ENABLE_EXPERIMENTAL GLM_FORCE_SILENT_WARNINGS)
find_package(pugixml REQUIRED)
target_link_libraries(bench_anim PRIVATE pugixml::pugixml)
