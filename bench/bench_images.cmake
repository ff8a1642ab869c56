# stb_image (Debian's libstb-dev) is the TGA comparator; its implementation is
# compiled into the bench itself.
find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
target_include_directories(bench_images PRIVATE ${STB_INCLUDE_DIR})
target_compile_options(bench_images PRIVATE -Wno-unused-function -Wno-missing-field-initializers)
