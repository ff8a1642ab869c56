# stb_image (Debian's libstb-dev) is the TGA comparator; its implementation is
# compiled into the bench itself, as a system header so its warnings stay out.
find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
target_include_directories(bench_images SYSTEM PRIVATE ${STB_INCLUDE_DIR})
