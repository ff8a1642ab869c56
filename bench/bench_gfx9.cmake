# stb_image_resize (Debian's libstb-dev) is the mip-chain comparator; its
# implementation is compiled into the bench itself, as a system header.
find_path(STB_INCLUDE_DIR stb_image_resize.h PATH_SUFFIXES stb REQUIRED)
target_include_directories(bench_gfx9 SYSTEM PRIVATE ${STB_INCLUDE_DIR})
