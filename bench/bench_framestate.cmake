# GLM (header-only) computes the same camera and projection matrices.
find_path(GLM_INCLUDE_DIR glm/glm.hpp REQUIRED)
target_include_directories(bench_framestate PRIVATE ${GLM_INCLUDE_DIR})
target_compile_definitions(bench_framestate PRIVATE GLM_FORCE_SILENT_WARNINGS)
