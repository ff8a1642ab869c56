# Dear ImGui (libimgui-dev, a static library, with the stb library its font
# atlas calls), the comparator of this benchmark only.
find_package(PkgConfig REQUIRED)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
target_link_libraries(bench_textwrap PRIVATE PkgConfig::IMGUI)
