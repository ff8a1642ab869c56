# GLM (header-only, Debian's libglm-dev) writes and sorts the peer's records.
find_path(GLM_INCLUDE_DIR glm/glm.hpp REQUIRED)
target_include_directories(bench_particledraw PRIVATE ${GLM_INCLUDE_DIR})
target_compile_definitions(bench_particledraw PRIVATE GLM_FORCE_SILENT_WARNINGS)
