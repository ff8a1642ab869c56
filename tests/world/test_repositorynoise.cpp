// The noise textures of the repository's data folder: the film grain's
// "textures/noise" and the pipeline's "shaders/textures/noise32x32" decode
// as 32-bit textures of their sizes whose texels spread over the byte range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "support/image_fixtures.h"

namespace {

fixtures::Bytes ReadDataFile(const std::string& name)
{
    std::ifstream in(std::string(QLR_GAME_DATA_DIR) + "/" + name, std::ios::binary);
    return fixtures::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(RepositoryNoise, TheNoiseTexturesDecodeAndSpreadOverTheByteRange)
{
    struct Case {
        const char* file;
        qlr::uint side;
        bool opaque;   // alpha 255 throughout
        double spread; // least standard deviation of a colour channel
    } cases[] = {
        {"textures/noise.dds", 256, true, 30.0},
        {"shaders/textures/noise32x32.dds", 32, false, 60.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fixtures::Bytes file = ReadDataFile(c.file);
        ASSERT_FALSE(file.empty());
        std::unique_ptr<fixtures::Loaded> loaded = fixtures::Load(file);
        ASSERT_EQ(loaded->result, 0u);
        EXPECT_EQ(loaded->info.Width, c.side);
        EXPECT_EQ(loaded->info.Height, c.side);
        EXPECT_EQ(loaded->info.Format, qlr::TEXFMT_A8R8G8B8);
        const fixtures::Bytes texels = fixtures::LevelBytes(loaded->image, 0, 0);
        ASSERT_EQ(texels.size(), size_t(c.side) * c.side * 4);
        for (int channel = 0; channel < 4; ++channel) {
            double sum = 0.0, squares = 0.0;
            int low = 255, high = 0;
            for (size_t i = size_t(channel); i < texels.size(); i += 4) {
                sum += texels[i];
                squares += double(texels[i]) * texels[i];
                low = std::min<int>(low, texels[i]);
                high = std::max<int>(high, texels[i]);
            }
            const double n = double(texels.size() / 4);
            const double mean = sum / n;
            const double deviation = std::sqrt(squares / n - mean * mean);
            if (channel == 3 && c.opaque) {
                EXPECT_EQ(low, 255);
                continue;
            }
            EXPECT_NEAR(mean, 127.5, 8.0) << channel;
            EXPECT_GT(deviation, c.spread) << channel;
            EXPECT_LT(low, 40) << channel;
            EXPECT_GT(high, 215) << channel;
        }
    }
}
