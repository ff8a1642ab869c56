# GLM (header-only, Debian's libglm-dev) is the comparator of the math bench.
find_path(GLM_INCLUDE_DIR glm/glm.hpp REQUIRED)
target_include_directories(bench_math PRIVATE ${GLM_INCLUDE_DIR})
target_compile_definitions(bench_math PRIVATE GLM_ENABLE_EXPERIMENTAL GLM_FORCE_SILENT_WARNINGS)
