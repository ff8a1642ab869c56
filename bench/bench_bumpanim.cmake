# GLM (header-only) for the slot-playing comparison.
find_path(GLM_INCLUDE_DIR glm/glm.hpp REQUIRED)
target_include_directories(bench_bumpanim PRIVATE ${GLM_INCLUDE_DIR})
target_compile_definitions(bench_bumpanim PRIVATE GLM_ENABLE_EXPERIMENTAL GLM_FORCE_SILENT_WARNINGS)
