// Writes the noise textures of the data folder:
// - "textures/noise.dds", the film grain's tiling noise: 256 x 256, each of
//   red, green and blue the mean of three even draws, so that the grain
//   gathers about the middle grey; alpha 255;
// - "shaders/textures/noise32x32.dds", the pipeline's 32 x 32 noise that the
//   rain's vertex shader and the shadow filters read: every channel, alpha
//   too, one even draw.
// Both are plain 32-bit DDS files (A8R8G8B8) of one level. The draws come
// from a fixed seed with integer steps only, so the files come out the same,
// byte for byte, at every run.
//   qlr_noisetextures <data folder>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// xorshift32 from a fixed state.
class Draws {
public:
    explicit Draws(uint32_t seed) : m_State(seed) {}
    uint8_t Byte()
    {
        m_State ^= m_State << 13;
        m_State ^= m_State >> 17;
        m_State ^= m_State << 5;
        return uint8_t(m_State >> 24);
    }

private:
    uint32_t m_State;
};

void Put32(Bytes& b, size_t at, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        b[at + size_t(k)] = uint8_t(v >> (8 * k));
}

// A DDS file of one level, pixels as B, G, R, A bytes, top row first.
Bytes Dds(uint32_t w, uint32_t h, const Bytes& pixels)
{
    Bytes b(128 + pixels.size(), 0);
    b[0] = 'D', b[1] = 'D', b[2] = 'S', b[3] = ' ';
    Put32(b, 4, 124); // the header's size
    // Caps, height, width and pitch, pixel format.
    Put32(b, 8, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000);
    Put32(b, 12, h);
    Put32(b, 16, w);
    Put32(b, 20, w * 4);
    // The pixel format: 32-bit RGB with alpha, A8R8G8B8.
    Put32(b, 76, 32);
    Put32(b, 80, 0x41);
    Put32(b, 88, 32);
    Put32(b, 92, 0x00FF0000);
    Put32(b, 96, 0x0000FF00);
    Put32(b, 100, 0x000000FF);
    Put32(b, 104, 0xFF000000);
    Put32(b, 108, 0x1000); // a texture
    std::copy(pixels.begin(), pixels.end(), b.begin() + 128);
    return b;
}

Bytes FilmGrainNoise()
{
    constexpr uint32_t side = 256;
    Draws draws(0x46474E31); // "FGN1"
    Bytes pixels;
    for (uint32_t i = 0; i < side * side; ++i) {
        for (int channel = 0; channel < 3; ++channel) {
            const int sum = draws.Byte() + draws.Byte() + draws.Byte();
            pixels.push_back(uint8_t((sum + 1) / 3));
        }
        pixels.push_back(255);
    }
    return Dds(side, side, pixels);
}

Bytes PipelineNoise()
{
    constexpr uint32_t side = 32;
    Draws draws(0x4E333231); // "N321"
    Bytes pixels;
    for (uint32_t i = 0; i < side * side * 4; ++i)
        pixels.push_back(draws.Byte());
    return Dds(side, side, pixels);
}

bool Write(const std::filesystem::path& path, const Bytes& bytes)
{
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    FILE* file = std::fopen(path.string().c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "qlr_noisetextures: cannot write %s\n", path.string().c_str());
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: qlr_noisetextures <data folder>\n");
        return 2;
    }
    const std::filesystem::path root(argv[1]);
    const bool ok = Write(root / "textures" / "noise.dds", FilmGrainNoise()) &&
                    Write(root / "shaders" / "textures" / "noise32x32.dds", PipelineNoise());
    return ok ? 0 : 1;
}
