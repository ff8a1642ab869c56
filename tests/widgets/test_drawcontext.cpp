// The drawing primitives as the device sees them: batches, images at their
// size and tiled, textures over a widget, thick lines, and their states.
#include <gtest/gtest.h>

#include <cmath>

#include "draw_fixture.h"
#include "render/qlr_texture.h"
#include "widgets/qlr_imageset.h"

namespace {

using namespace qlr;
using drawtest::DrawFixture;
using drawtest::DrawingWidget;
using plat::gfx9::Call;

// A set without a texture whose images have the given sizes and tiling.
ImageSet* MakeSet(std::initializer_list<ImageDef> images)
{
    auto* set = new ImageSet(CStr("ui/test.xml"), CStr("test"), CStr("test.tga"), nullptr);
    for (const ImageDef& image : images)
        set->AddImage(image);
    return set;
}

ImageDef Image(const char* name, float w, float h, uint flags, float ua = 0.1f, float va = 0.2f, float ub = 0.3f,
               float vb = 0.4f)
{
    ImageDef d;
    d.name = name;
    d.width = w;
    d.height = h;
    d.flags = flags;
    d.ua = ua;
    d.va = va;
    d.ub = ub;
    d.vb = vb;
    return d;
}

using DrawContextTest = DrawFixture;

TEST_F(DrawContextTest, AFullBatchDrawsBeforeTheQuadThatWouldReachItsEnd)
{
    DrawingWidget* w = Make(0, 0, 100, 100);
    Clear();
    w->BeginQuads();
    for (int i = 0; i < 400; ++i)
        w->AddQuad({float(i), 0, float(i) + 1, 1, 0, 0, 1, 1, 0xFFFFFFFFu});
    auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->call, Call::DrawPrimitiveUP);
    EXPECT_EQ(draws[0]->args[0], uint(plat::gfx9::PT_TRIANGLELIST));
    EXPECT_EQ(draws[0]->args[1], 399u * 2);
    EXPECT_EQ(draws[0]->args[2], 20u);
    w->EndQuads();
    draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[1]->args[1], 2u);
    const auto last = DrawFixture::Verts(draws[1]);
    ASSERT_EQ(last.size(), 6u);
    // (x0,y0) (x1,y0) (x1,y1) (x0,y0) (x1,y1) (x0,y1)
    const float xs[6] = {399, 400, 400, 399, 400, 399};
    const float ys[6] = {0, 0, 1, 0, 1, 1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(last[i].x, xs[i]) << i;
        EXPECT_EQ(last[i].y, ys[i]) << i;
        EXPECT_EQ(last[i].u, xs[i] - 399) << i;
    }
    // An empty batch draws nothing.
    w->EndQuads();
    EXPECT_EQ(Draws().size(), 2u);
}

TEST_F(DrawContextTest, TilingRepeatsColumnsAndCompressesTheLastTile)
{
    ImageSet* set = MakeSet({Image("h", 30, 20, IMAGE_TILE_H), Image("none", 30, 20, 0), Image("zero", 0, 0, 3)});
    DrawingWidget* w = Make(0, 0, 200, 200);
    DrawContext ctx;
    ctx.clip = {0, 0, 800, 600};
    struct Case {
        uint image;
        std::vector<float> lefts, rights;
    } cases[] = {
        {1, {10, 40, 70, 100}, {40, 70, 100, 110}},
        // Not tiling: one tile stretched over the rectangle.
        {2, {10}, {110}},
        // A tile of no size would never end: one stretched tile.
        {3, {10}, {110}},
    };
    for (const Case& c : cases) {
        Clear();
        w->BeginQuads();
        w->BeginImageSet(set);
        w->DrawTiled(ctx, Rect2D{10, 5, 100, 20}, c.image, 0xFF00FF00u);
        w->EndQuads();
        auto draws = Draws();
        ASSERT_EQ(draws.size(), 1u) << c.image;
        const auto v = DrawFixture::Verts(draws.back());
        ASSERT_EQ(v.size(), 6 * c.lefts.size()) << c.image;
        for (size_t q = 0; q < c.lefts.size(); ++q) {
            EXPECT_EQ(v[6 * q].x, c.lefts[q]) << c.image;
            EXPECT_EQ(v[6 * q + 1].x, c.rights[q]) << c.image;
            EXPECT_EQ(v[6 * q + 2].y, 25.0f) << c.image;
            const ImageDef& image = set->GetImage(c.image);
            // Every tile keeps the image's whole texture coordinates.
            EXPECT_EQ(v[6 * q].u, image.ua);
            EXPECT_EQ(v[6 * q + 1].u, image.ub);
            EXPECT_EQ(v[6 * q + 2].v, image.vb);
            EXPECT_EQ(v[6 * q].colour, 0xFF00FF00u);
        }
        // Point filtering on sampler 0 for image drawing.
        EXPECT_EQ(draws.back()->samplerStates[0][plat::gfx9::SAMP_MINFILTER], uint(TEXF_POINT));
    }
    // Index 0 and empty rectangles draw nothing.
    Clear();
    w->BeginQuads();
    w->DrawTiled(ctx, Rect2D{10, 5, 100, 20}, 0, 0xFFFFFFFFu);
    w->DrawTiled(ctx, Rect2D{10, 5, 0, 20}, 1, 0xFFFFFFFFu);
    w->DrawTiled(ctx, Rect2D{10, 5, 100, -1}, 1, 0xFFFFFFFFu);
    w->EndQuads();
    EXPECT_TRUE(Draws().empty());
    w->EndImageSet();
    set->Release();
}

TEST_F(DrawContextTest, AnImageTouchingTheClipEdgeIsStillDrawn)
{
    ImageSet* set = MakeSet({Image("a", 16, 8, 0)});
    DrawingWidget* w = Make(0, 0, 10, 10);
    DrawContext ctx;
    ctx.clip = {100, 100, 50, 50};
    struct Case {
        float x, y;
        bool drawn;
    } cases[] = {
        {84, 120, true},   // right edge on the clip's left edge
        {83.5f, 120, false},
        {150, 120, true},  // left edge on the clip's right edge
        {150.5f, 120, false},
        {120, 92, true},   // bottom edge on the clip's top
        {120, 150.5f, false},
    };
    for (const Case& c : cases) {
        Clear();
        w->BeginQuads();
        w->BeginImageSet(set);
        w->Draw(ctx, Vector2(c.x, c.y), 1, 0xFFFFFFFFu);
        w->Draw(ctx, Vector2(c.x, c.y), 0, 0xFFFFFFFFu);
        w->EndQuads();
        EXPECT_EQ(Draws().size(), c.drawn ? 1u : 0u) << c.x << "," << c.y;
    }
    w->EndImageSet();
    set->Release();
}

TEST_F(DrawContextTest, RenderImageAddressesTexelCentres)
{
    Texture* texture = renderer->CreateTexture(CStr("t256"), 256, 256, 0);
    ASSERT_NE(texture, nullptr);
    DrawingWidget* w = Make(10.7f, 20.2f, 128, 64);
    DrawContext ctx;
    ctx.clip = {0, 0, 800, 600};
    ctx.colour = 0x80FFFFFFu;
    struct Case {
        uint flags;
        float ua, ub, va, vb;
    } cases[] = {
        {WF_STRETCH, 0.5f / 256, 0.5f / 256 + 255.0f / 256, 0.5f / 256, 0.5f / 256 + 255.0f / 256},
        {0, 0.5f / 256, 0.5f / 256 + 128.0f / 255, 0.5f / 256, 0.5f / 256 + 64.0f / 255},
        {WF_STRETCH | WF_FLIPU, 0.5f / 256 + 255.0f / 256, 0.5f / 256, 0.5f / 256, 0.5f / 256 + 255.0f / 256},
        {WF_STRETCH | WF_FLIPV, 0.5f / 256, 0.5f / 256 + 255.0f / 256, 0.5f / 256 + 255.0f / 256, 0.5f / 256},
    };
    for (const Case& c : cases) {
        w->ClearFlags(0xFFFFFFFFu & ~WF_VISIBLE);
        w->SetFlags(c.flags, false);
        Clear();
        w->RenderImage(texture, nullptr, ctx);
        auto draws = Draws();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0]->args[0], uint(plat::gfx9::PT_TRIANGLESTRIP));
        const auto v = DrawFixture::Verts(draws[0]);
        ASSERT_EQ(v.size(), 4u);
        // Corners floored to whole pixels: (10, 20) to (138, 84).
        EXPECT_EQ(v[0].x, 10.0f);
        EXPECT_EQ(v[0].y, 20.0f);
        EXPECT_EQ(v[3].x, 138.0f);
        EXPECT_EQ(v[3].y, 84.0f);
        EXPECT_FLOAT_EQ(v[0].u, c.ua) << c.flags;
        EXPECT_FLOAT_EQ(v[1].u, c.ub) << c.flags;
        EXPECT_FLOAT_EQ(v[0].v, c.va) << c.flags;
        EXPECT_FLOAT_EQ(v[2].v, c.vb) << c.flags;
        EXPECT_EQ(v[0].colour, 0x80FFFFFFu);
        EXPECT_EQ(draws[0]->textures[0], texture->GetD3DTexture()->GetId());
        // Opaque: blending and the alpha test off.
        EXPECT_EQ(draws[0]->renderStates[plat::gfx9::RS_ALPHABLENDENABLE], 0u);
    }
    texture->Release();
}

TEST_F(DrawContextTest, RenderModesSetBlendingAlphaTestAndSampler)
{
    DrawingWidget* w = Make(0, 0, 64, 64);
    DrawContext ctx;
    ctx.colour = 0xFF102030u;
    struct Case {
        uint flags;
        uint blend, dest, alphaTest;
        float alphaConstant;
        uint filter, address;
    } cases[] = {
        {WF_BLEND, 1, uint(BLEND_INVSRCALPHA), 1, 0.0f, uint(TEXF_LINEAR), uint(TADDRESS_WRAP)},
        {WF_ADDITIVE | WF_NOFILTER, 1, uint(BLEND_ONE), 1, 0.0f, uint(TEXF_POINT), uint(TADDRESS_WRAP)},
        {WF_BLEND | WF_NOWRAP, 1, uint(BLEND_INVSRCALPHA), 1, 0.0f, uint(TEXF_LINEAR), uint(TADDRESS_CLAMP)},
        {0, 0, 0, 0, 0.0f, uint(TEXF_LINEAR), uint(TADDRESS_WRAP)},
    };
    for (const Case& c : cases) {
        w->ClearFlags(0xFFFFFFFFu & ~WF_VISIBLE);
        w->SetFlags(c.flags, false);
        Clear();
        w->RenderImage(nullptr, nullptr, ctx);
        auto draws = Draws();
        ASSERT_EQ(draws.size(), 1u) << c.flags;
        const auto* s = draws[0];
        EXPECT_EQ(s->renderStates[plat::gfx9::RS_ALPHABLENDENABLE], c.blend) << c.flags;
        if (c.blend) {
            EXPECT_EQ(s->renderStates[plat::gfx9::RS_SRCBLEND], uint(BLEND_ONE));
            EXPECT_EQ(s->renderStates[plat::gfx9::RS_DESTBLEND], c.dest);
            EXPECT_EQ(s->renderStates[plat::gfx9::RS_ALPHAFUNC], uint(CMPFUNC_GREATER));
            EXPECT_EQ(s->renderStates[plat::gfx9::RS_ALPHAREF], 0u);
        }
        EXPECT_EQ(s->renderStates[plat::gfx9::RS_ALPHATESTENABLE], c.alphaTest) << c.flags;
        EXPECT_EQ(s->psFloat[1][0], c.alphaConstant);
        EXPECT_EQ(s->samplerStates[0][plat::gfx9::SAMP_MAGFILTER], c.filter) << c.flags;
        EXPECT_EQ(s->samplerStates[0][plat::gfx9::SAMP_ADDRESSU], c.address) << c.flags;
        // No texture: all coordinates 0.
        const auto v = DrawFixture::Verts(s);
        EXPECT_EQ(v[3].u, 0.0f);
    }
    // A blended plain colour with alpha 0 draws nothing.
    w->ClearFlags(0xFFFFFFFFu & ~WF_VISIBLE);
    w->SetFlags(WF_BLEND, false);
    ctx.colour = 0x00FFFFFFu;
    Clear();
    w->RenderImage(nullptr, nullptr, ctx);
    EXPECT_TRUE(Draws().empty());
}

TEST_F(DrawContextTest, RenderImageWithCornersMirrorsThemWhenFlipped)
{
    DrawingWidget* w = Make(0, 0, 10, 10);
    DrawContext ctx;
    const Vector2 corners[4] = {Vector2(0.1f, 0.2f), Vector2(0.9f, 0.25f), Vector2(0.8f, 0.7f), Vector2(0.15f, 0.75f)};
    struct Case {
        uint flags;
        // u, v of the strip's top-left, top-right, bottom-left, bottom-right
        float uv[4][2];
    } cases[] = {
        {0, {{0.1f, 0.2f}, {0.9f, 0.25f}, {0.15f, 0.75f}, {0.8f, 0.7f}}},
        {WF_FLIPU, {{0.9f, 0.2f}, {0.1f, 0.25f}, {0.8f, 0.75f}, {0.15f, 0.7f}}},
        {WF_FLIPV, {{0.1f, 0.75f}, {0.9f, 0.7f}, {0.15f, 0.2f}, {0.8f, 0.25f}}},
    };
    for (const Case& c : cases) {
        w->ClearFlags(0xFFFFFFFFu & ~WF_VISIBLE);
        w->SetFlags(c.flags, false);
        Clear();
        w->RenderImage(nullptr, corners, ctx);
        auto draws = Draws();
        ASSERT_EQ(draws.size(), 1u);
        const auto v = DrawFixture::Verts(draws[0]);
        ASSERT_EQ(v.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(v[i].u, c.uv[i][0]) << c.flags << " vertex " << i;
            EXPECT_EQ(v[i].v, c.uv[i][1]) << c.flags << " vertex " << i;
        }
    }
}

TEST_F(DrawContextTest, ThickLinesJoinAlongTheBisector)
{
    DrawingWidget* w = Make(0, 0, 10, 10);
    const LineVertex right[3] = {{0, 0, 2, 0xFF0000FFu}, {10, 0, 2, 0xFF00FF00u}, {10, 10, 2, 0xFFFF0000u}};
    Clear();
    w->BeginLines();
    w->DrawLine(right, 1); // one point: nothing
    w->DrawLine(right, 3);
    w->EndLines();
    auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    const auto v = DrawFixture::Verts(draws[0]);
    ASSERT_EQ(v.size(), 12u);
    // At the corner the joint normal lies at 45 degrees and the half width
    // goes along it unchanged (no miter): S- of the second segment.
    const float h = std::sqrt(0.5f);
    EXPECT_FLOAT_EQ(v[11].x, 10 - h);
    EXPECT_FLOAT_EQ(v[11].y, h);
    // A straight segment keeps its edges parallel: the vertical second
    // segment's S+ takes the x of its end E+ (10 + 1), keeping the joint's y.
    EXPECT_FLOAT_EQ(v[6].x, 11.0f);
    EXPECT_FLOAT_EQ(v[6].y, -h);
    // The horizontal first segment, whose start normal is not (0, 1): S+
    // takes the y of E+ (the corner's -h) and E- the y of S- (1).
    EXPECT_FLOAT_EQ(v[0].y, -h);
    EXPECT_FLOAT_EQ(v[1].y, -h);
    EXPECT_FLOAT_EQ(v[2].y, 1.0f);
    EXPECT_FLOAT_EQ(v[5].y, 1.0f);
    // Start vertices take the start point's colour, end vertices the end's.
    EXPECT_EQ(v[6].colour, 0xFF00FF00u);
    EXPECT_EQ(v[7].colour, 0xFFFF0000u);
    EXPECT_EQ(v[0].u, 0.0f);
}

TEST_F(DrawContextTest, LinesLongerThanTheBatchGoInPieces)
{
    DrawingWidget* w = Make(0, 0, 10, 10);
    std::vector<LineVertex> points;
    for (int i = 0; i < 1001; ++i)
        points.push_back({float(i), float(i % 2), 1, 0xFFFFFFFFu});
    Clear();
    w->BeginLines();
    w->DrawLine(points.data(), uint(points.size()));
    w->EndLines();
    uint triangles = 0;
    for (const auto* d : Draws()) {
        EXPECT_LE(d->args[1] * 3, Widget::MAX_VERTS);
        triangles += d->args[1];
    }
    EXPECT_EQ(triangles, 1000u * 2);
}

TEST_F(DrawContextTest, FilterModesChangeTheSamplerAndFlushTheBatch)
{
    DrawingWidget* w = Make(0, 0, 10, 10);
    w->BeginQuads();
    struct Case {
        uint mode, min, mag;
    } cases[] = {{0, TEXF_LINEAR, TEXF_LINEAR}, {1, TEXF_POINT, TEXF_LINEAR}, {2, TEXF_LINEAR, TEXF_POINT},
                 {7, TEXF_POINT, TEXF_POINT}};
    for (const Case& c : cases) {
        w->AddQuad({0, 0, 1, 1, 0, 0, 1, 1, 0xFFFFFFFFu});
        Clear();
        w->SetFilter(c.mode);
        ASSERT_EQ(Draws().size(), 1u) << c.mode; // the quad added before
        w->AddQuad({0, 0, 1, 1, 0, 0, 1, 1, 0xFFFFFFFFu});
        w->SetFilter(c.mode); // the same mode: no flush
        w->Commit();
        auto draws = Draws();
        ASSERT_EQ(draws.size(), 2u);
        EXPECT_EQ(draws[1]->samplerStates[0][plat::gfx9::SAMP_MINFILTER], c.min) << c.mode;
        EXPECT_EQ(draws[1]->samplerStates[0][plat::gfx9::SAMP_MAGFILTER], c.mag) << c.mode;
        EXPECT_EQ(draws[1]->samplerStates[0][plat::gfx9::SAMP_MIPFILTER], uint(TEXF_NONE));
    }
}

} // namespace
