// The fog block by blend word: every pass that sends one used to build it
// in place, in one of three forms (by the blend word, always black, always
// the fog's colours). The shared function must give the same bits as each
// form, for every blend word that chose it, over fog values that include
// signed zeros, infinities and NaNs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "materials/qlr_fogblend.h"
#include "materials/qlr_materialclass.h"

using namespace qlr;

namespace {

struct Block {
    Vector4 rows[4];
};

// The passes' form: white under a colour modulation, black under an
// additive blend, the fog's colours otherwise.
Block FormerByWord(const MaterialFogParams& fog, float height, uint word)
{
    Vector4 c0 = fog.color;
    Vector4 c1(fog.back.x, fog.back.y, fog.back.z, height);
    if (word == MaterialEnums::ColorModulate()) {
        c0 = Vector4(1, 1, 1, fog.color.w);
        c1 = Vector4(1, 1, 1, height);
    } else if (word == MaterialEnums::AdditiveAlphaModulate() || word == MaterialEnums::Additive()) {
        c0 = Vector4(0, 0, 0, fog.color.w);
        c1 = Vector4(0, 0, 0, height);
    }
    return {{c0, c1, Vector4(fog.lerp.x, fog.lerp.y, fog.lerp.z, 0), fog.mainDir}};
}

// The black block of the additive passes.
Block FormerBlack(const MaterialFogParams& fog, float height)
{
    return {{Vector4(0, 0, 0, fog.color.w), Vector4(0, 0, 0, height), Vector4(fog.lerp.x, fog.lerp.y, fog.lerp.z, 0),
             fog.mainDir}};
}

// The plain block of the passes that blend by alpha.
Block FormerPlain(const MaterialFogParams& fog, float height)
{
    return {{fog.color, Vector4(fog.back.x, fog.back.y, fog.back.z, height),
             Vector4(fog.lerp.x, fog.lerp.y, fog.lerp.z, 0.0f), fog.mainDir}};
}

Block Shared(const MaterialFogParams& fog, float height, uint word)
{
    Block b;
    BlendFogRows(fog, height, word, b.rows);
    return b;
}

bool SameBits(const Block& a, const Block& b)
{
    static_assert(sizeof(Block) == 16 * sizeof(float));
    return std::memcmp(&a, &b, sizeof(Block)) == 0;
}

TEST(FogBlend, GivesTheBitsOfEveryFormerForm)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const MaterialFogParams fogs[] = {
        {},
        {Vector4(0.5f, 0.25f, 0.125f, 0.75f), Vector4(0.1f, 0.2f, 0.3f, 0.9f), Vector4(0.001f, -0.5f, 0.02f, 7.0f),
         Vector4(0.0f, 0.6f, 0.8f, 1.0f)},
        {Vector4(-0.0f, -1.0f, 3e38f, -0.0f), Vector4(-0.0f, 1e-40f, -2.0f, -0.0f),
         Vector4(-0.0f, 0.0f, -0.0f, -0.0f), Vector4(-1.0f, -0.0f, 0.0f, -0.0f)},
        {Vector4(inf, -inf, nan, 0.5f), Vector4(nan, inf, -inf, nan), Vector4(inf, nan, -inf, nan),
         Vector4(nan, -inf, inf, nan)},
    };
    const float heights[] = {0.0f, -0.0f, 0.375f, -12.5f, inf, nan};
    const uint words[] = {0u,
                          MaterialEnums::ColorModulate(),
                          MaterialEnums::Additive(),
                          MaterialEnums::AdditiveAlphaModulate(),
                          MaterialEnums::AlphaBlend(),
                          0xFFFFFFFFu,
                          MaterialEnums::ColorModulate() ^ 1u};
    for (const MaterialFogParams& fog : fogs)
        for (float height : heights) {
            for (uint word : words)
                EXPECT_TRUE(SameBits(Shared(fog, height, word), FormerByWord(fog, height, word)))
                    << std::hex << "word 0x" << word << std::dec << " height " << height;
            EXPECT_TRUE(SameBits(Shared(fog, height, MaterialEnums::Additive()), FormerBlack(fog, height)));
            EXPECT_TRUE(
                SameBits(Shared(fog, height, MaterialEnums::AdditiveAlphaModulate()), FormerBlack(fog, height)));
            EXPECT_TRUE(SameBits(Shared(fog, height, MaterialEnums::AlphaBlend()), FormerPlain(fog, height)));
            EXPECT_TRUE(SameBits(Shared(fog, height, 0u), FormerPlain(fog, height)));
        }
}

TEST(FogBlend, ColoursFollowTheBlend)
{
    MaterialFogParams fog{};
    fog.color = Vector4(0.5f, 0.25f, 0.125f, 0.75f);
    fog.back = Vector4(0.1f, 0.2f, 0.3f, 0.9f);
    fog.lerp = Vector4(2.0f, 3.0f, 4.0f, 5.0f);
    const struct {
        uint word;
        Vector4 c0, c1;
    } cases[] = {
        {0u, Vector4(0.5f, 0.25f, 0.125f, 0.75f), Vector4(0.1f, 0.2f, 0.3f, 6.0f)},
        {MaterialEnums::AlphaBlend(), Vector4(0.5f, 0.25f, 0.125f, 0.75f), Vector4(0.1f, 0.2f, 0.3f, 6.0f)},
        {MaterialEnums::ColorModulate(), Vector4(1, 1, 1, 0.75f), Vector4(1, 1, 1, 6.0f)},
        {MaterialEnums::Additive(), Vector4(0, 0, 0, 0.75f), Vector4(0, 0, 0, 6.0f)},
        {MaterialEnums::AdditiveAlphaModulate(), Vector4(0, 0, 0, 0.75f), Vector4(0, 0, 0, 6.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const Block b = Shared(fog, 6.0f, c.word);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(b.rows[0][i], c.c0[i]) << i;
            EXPECT_EQ(b.rows[1][i], c.c1[i]) << i;
        }
        // The lerp row carries no fourth term, whatever the fog holds there.
        EXPECT_EQ(b.rows[2].w, 0.0f);
        EXPECT_EQ(b.rows[2].x, 2.0f);
    }
}

} // namespace
