# GLM (header-only, Debian's libglm-dev) carries the peer's per-particle step.
find_path(GLM_INCLUDE_DIR glm/glm.hpp REQUIRED)
target_include_directories(bench_particles PRIVATE ${GLM_INCLUDE_DIR})
target_compile_definitions(bench_particles PRIVATE GLM_FORCE_SILENT_WARNINGS)
