// The headless device's pixel stage: which draws run a registered pixel
// function, the coordinates it gets, how it samples and how its colours
// are stored; row functions and runs of samples against their single
// forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "plat_gfx9_device.h"
#include "plat_gfx9_shader.h"
#include "plat_gfx9_shading.h"

using namespace plat::gfx9;

namespace {

// Writes (u, v, c0.x, c0.y).
void ShadeCoordinates(const PixelInputs& in, float u, float v, float out[4])
{
    out[0] = u;
    out[1] = v;
    out[2] = in.Constant(0)[0];
    out[3] = in.Constant(0)[1];
}

// Stage 0 sampled at (c0.x, c0.y).
void ShadeSample(const PixelInputs& in, float, float, float out[4])
{
    in.Sample(0, in.Constant(0)[0], in.Constant(0)[1], out);
}

float HalfValue(uint16_t h)
{
    const int e = (h >> 10) & 0x1F, m = h & 0x3FF;
    const float v = e ? std::ldexp(float(m | 0x400), e - 25) : std::ldexp(float(m), -24);
    return (h & 0x8000) ? -v : v;
}

class Gfx9Shading : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = Device::CreateHeadless(64, 64);
        ASSERT_NE(device, nullptr);
        const VertexElement elements[] = {{0, 0, DECLTYPE_FLOAT3, 0, DECLUSAGE_POSITION, 0},
                                          {0, 12, DECLTYPE_FLOAT2, 0, DECLUSAGE_TEXCOORD, 0},
                                          DECL_END()};
        ASSERT_EQ(OK, device->CreateVertexDeclaration(elements, &declaration));
        ASSERT_EQ(OK, device->CreateVertexBuffer(8 * 20, 0, 0, POOL_MANAGED, &quads, nullptr));
        // A full-screen strip, then the same corners with u and v exchanged.
        const float corners[8][5] = {{-1, 1, 0, 0, 0}, {-1, -1, 0, 0, 1}, {1, 1, 0, 1, 0}, {1, -1, 0, 1, 1},
                                     {-1, 1, 0, 0, 0}, {-1, -1, 0, 1, 0}, {1, 1, 0, 0, 1}, {1, -1, 0, 1, 1}};
        std::memcpy(quads->Bits(), corners, sizeof corners);
        shaderCoordinates = Shader("test_shade_coordinates");
        shaderSample = Shader("test_shade_sample");
        shaderOther = Shader("test_shade_none");
        RegisterPixelFunction("test_shade_coordinates", ShadeCoordinates);
        RegisterPixelFunction("test_shade_sample", ShadeSample);
        device->SetVertexDeclaration(declaration);
        device->SetStreamSource(0, quads, 0, 20);
        ASSERT_EQ(OK, device->BeginScene());
    }
    void TearDown() override
    {
        RegisterPixelFunction("test_shade_coordinates", nullptr);
        RegisterPixelFunction("test_shade_sample", nullptr);
        RegisterRowFunction("test_shade_coordinates", nullptr);
        device->EndScene();
        for (Object* o : std::initializer_list<Object*>{declaration, quads, shaderCoordinates, shaderSample,
                                                        shaderOther})
            o->Release();
        for (Texture* t : textures)
            t->Release();
        device->Release();
    }
    PixelShader* Shader(const char* name)
    {
        Blob* blob = nullptr;
        EXPECT_EQ(OK, CompileShader("main\n", 5, nullptr, nullptr, "main", "ps_3_0", 0, &blob, nullptr, name));
        PixelShader* shader = nullptr;
        EXPECT_EQ(OK, device->CreatePixelShader(blob->GetBufferPointer(), blob->GetBufferSize(), &shader));
        blob->Release();
        return shader;
    }
    Texture* Target(uint32_t w, uint32_t h, uint32_t format)
    {
        Texture* t = nullptr;
        EXPECT_EQ(OK, device->CreateTexture(w, h, 1, USAGE_RENDERTARGET, format, POOL_DEFAULT, &t, nullptr));
        textures.push_back(t);
        Surface* s = nullptr;
        t->GetSurfaceLevel(0, &s);
        device->SetRenderTarget(0, s);
        s->Release();
        return t;
    }
    void Constant(float x, float y)
    {
        const float row[4] = {x, y, 0, 0};
        device->SetPixelShaderConstantF(0, row, 1);
    }
    uint16_t Half(Texture* t, uint32_t x, uint32_t y, uint32_t c)
    {
        Surface* s = t->PeekLevel(0, 0);
        uint16_t h;
        std::memcpy(&h, s->Bits() + size_t(y) * s->Pitch() + x * 8 + c * 2, 2);
        return h;
    }
    float Float(Texture* t, uint32_t x, uint32_t y)
    {
        Surface* s = t->PeekLevel(0, 0);
        float f;
        std::memcpy(&f, s->Bits() + size_t(y) * s->Pitch() + x * 4, 4);
        return f;
    }

    Device* device = nullptr;
    VertexDeclaration* declaration = nullptr;
    VertexBuffer* quads = nullptr;
    PixelShader* shaderCoordinates = nullptr;
    PixelShader* shaderSample = nullptr;
    PixelShader* shaderOther = nullptr;
    std::vector<Texture*> textures;
};

TEST_F(Gfx9Shading, QuadsHandTexelCentresAndHalvesKeepTheirCarry)
{
    Texture* target = Target(8, 4, FMT_A16B16G16R16F);
    device->SetPixelShader(shaderCoordinates);
    // 31.999 rounds up into the next exponent: 32, not 16.
    Constant(31.999f, -2.5f);
    const uint64_t shaded = GetShadedDrawCount();
    ASSERT_EQ(OK, device->DrawPrimitive(PT_TRIANGLESTRIP, 0, 2));
    EXPECT_EQ(GetShadedDrawCount(), shaded + 1);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            EXPECT_FLOAT_EQ(HalfValue(Half(target, x, y, 0)), (x + 0.5f) / 8.0f) << x << "," << y;
            EXPECT_FLOAT_EQ(HalfValue(Half(target, x, y, 1)), (y + 0.5f) / 4.0f) << x << "," << y;
            EXPECT_EQ(Half(target, x, y, 2), 0x5000); // 32.0
            EXPECT_EQ(Half(target, x, y, 3), 0xC100); // -2.5
        }
    // The second quad exchanges the coordinates.
    Texture* square = Target(4, 4, FMT_A16B16G16R16F);
    ASSERT_EQ(OK, device->DrawPrimitive(PT_TRIANGLESTRIP, 4, 2));
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
            EXPECT_FLOAT_EQ(HalfValue(Half(square, x, y, 0)), (y + 0.5f) / 4.0f);
            EXPECT_FLOAT_EQ(HalfValue(Half(square, x, y, 1)), (x + 0.5f) / 4.0f);
        }
}

TEST_F(Gfx9Shading, OnlyRegisteredShadersShade)
{
    Texture* target = Target(2, 2, FMT_R32F);
    device->ColorFill(target->PeekLevel(0, 0), nullptr, 0);
    const uint64_t shaded = GetShadedDrawCount();
    device->SetPixelShader(shaderOther);
    ASSERT_EQ(OK, device->DrawPrimitive(PT_TRIANGLESTRIP, 0, 2));
    device->SetPixelShader(nullptr);
    ASSERT_EQ(OK, device->DrawPrimitive(PT_TRIANGLESTRIP, 0, 2));
    EXPECT_EQ(GetShadedDrawCount(), shaded);
    EXPECT_EQ(Float(target, 1, 1), 0.0f);
    EXPECT_EQ(FindPixelFunction("test_shade_none"), nullptr);
    EXPECT_EQ(FindPixelFunction("test_shade_sample"), &ShadeSample);
}

// A copy of a target is taken again once a shaded draw has changed it,
// and a draw that shades nothing leaves the copy as it was.
TEST_F(Gfx9Shading, ACopyOfATargetFollowsTheShadedDraws)
{
    Texture* copy = Target(2, 2, FMT_R32F);
    Texture* target = Target(2, 2, FMT_R32F);
    Surface* from = target->PeekLevel(0, 0);
    Surface* to = copy->PeekLevel(0, 0);
    ASSERT_EQ(OK, device->ColorFill(from, nullptr, 0));
    ASSERT_EQ(OK, device->StretchRect(from, nullptr, to, nullptr, 0));
    device->SetPixelShader(shaderOther);
    ASSERT_EQ(OK, device->DrawPrimitive(PT_TRIANGLESTRIP, 0, 2));
    const uint64_t unchanged = to->GetContentStamp();
    ASSERT_EQ(OK, device->StretchRect(from, nullptr, to, nullptr, 0));
    EXPECT_EQ(to->GetContentStamp(), unchanged);

    device->SetPixelShader(shaderCoordinates);
    Constant(0.0f, 0.0f);
    ASSERT_EQ(OK, device->DrawPrimitive(PT_TRIANGLESTRIP, 0, 2));
    ASSERT_EQ(OK, device->StretchRect(from, nullptr, to, nullptr, 0));
    EXPECT_EQ(Float(copy, 0, 0), 0.25f);
    EXPECT_EQ(Float(copy, 1, 1), 0.75f);
}

TEST_F(Gfx9Shading, SamplingFollowsTheSamplerStates)
{
    Texture* source = nullptr;
    ASSERT_EQ(OK, device->CreateTexture(4, 1, 1, 0, FMT_R32F, POOL_MANAGED, &source, nullptr));
    textures.push_back(source);
    const float texels[4] = {10.0f, 20.0f, 30.0f, 40.0f};
    std::memcpy(source->PeekLevel(0, 0)->Bits(), texels, sizeof texels);
    Texture* target = Target(1, 1, FMT_R32F);
    device->SetTexture(0, source);
    device->SetPixelShader(shaderSample);
    const struct {
        uint32_t filter, address;
        float u;
        float expected;
    } cases[] = {
        {1, 3, 0.375f, 20.0f},  // point: the texel under u
        {1, 3, -0.5f, 10.0f},   // clamped
        {1, 1, -0.125f, 40.0f}, // wrapped
        {1, 2, 1.125f, 40.0f},  // mirrored
        {2, 3, 0.25f, 15.0f},   // linear between the centres of texels 0 and 1
        {2, 3, 0.0f, 10.0f},    // linear, clamped at the edge
        {2, 1, 0.0f, 25.0f},    // linear, wrapped: texels 3 and 0
    };
    for (const auto& c : cases) {
        device->SetSamplerState(0, SAMP_MAGFILTER, c.filter);
        device->SetSamplerState(0, SAMP_ADDRESSU, c.address);
        Constant(c.u, 0.5f);
        ASSERT_EQ(OK, device->DrawPrimitive(PT_TRIANGLESTRIP, 0, 2));
        EXPECT_FLOAT_EQ(Float(target, 0, 0), c.expected) << c.filter << " " << c.address << " " << c.u;
    }
    // Nothing bound reads zeros.
    device->SetTexture(0, nullptr);
    ASSERT_EQ(OK, device->DrawPrimitive(PT_TRIANGLESTRIP, 0, 2));
    EXPECT_EQ(Float(target, 0, 0), 0.0f);
}

// What the row form below was handed, row by row.
struct RowCall {
    uint32_t x, y, count;
    std::vector<float> u, v;
};
std::vector<RowCall> g_RowCalls;

// ShadeCoordinates a row at a time, noting each call.
void ShadeCoordinateRow(const PixelInputs& in, const PixelRow& row, float (*out)[4])
{
    g_RowCalls.push_back({row.x, row.y, row.count, std::vector<float>(row.u, row.u + row.count),
                          std::vector<float>(row.v, row.v + row.count)});
    for (uint32_t i = 0; i < row.count; ++i)
        ShadeCoordinates(in, row.u[i], row.v[i], out[i]);
}

// A row function shades each row's run of covered pixels in one call, with
// the coordinates the pixel function gets, and stores what it would store;
// a draw that covers part of a row hands over just that part.
TEST_F(Gfx9Shading, RowFunctionsShadeRunsAsThePixelFunctionWould)
{
    const auto bytes = [](Texture* t) {
        const Surface* s = t->PeekLevel(0, 0);
        return std::vector<uint8_t>(s->Bits(), s->Bits() + size_t(s->Pitch()) * s->GetHeight());
    };
    device->SetPixelShader(shaderCoordinates);
    Constant(0.25f, 4.0f);
    Texture* plain = Target(8, 4, FMT_A32B32G32R32F);
    ASSERT_EQ(OK, device->DrawPrimitive(PT_TRIANGLESTRIP, 0, 2));
    RegisterRowFunction("test_shade_coordinates", ShadeCoordinateRow);
    EXPECT_EQ(FindRowFunction("test_shade_coordinates"), &ShadeCoordinateRow);
    g_RowCalls.clear();
    Texture* rows = Target(8, 4, FMT_A32B32G32R32F);
    ASSERT_EQ(OK, device->DrawPrimitive(PT_TRIANGLESTRIP, 0, 2));
    EXPECT_EQ(bytes(rows), bytes(plain));
    ASSERT_EQ(g_RowCalls.size(), 4u);
    for (uint32_t y = 0; y < 4; ++y) {
        const RowCall& call = g_RowCalls[y];
        EXPECT_EQ(call.y, y);
        EXPECT_EQ(call.x, 0u);
        ASSERT_EQ(call.count, 8u);
        for (uint32_t x = 0; x < 8; ++x) {
            EXPECT_FLOAT_EQ(call.u[x], (x + 0.5f) / 8.0f);
            EXPECT_FLOAT_EQ(call.v[x], (y + 0.5f) / 4.0f);
        }
    }
    // One triangle over the right half of an 8 x 8 target: rows of its
    // pixels alone.
    g_RowCalls.clear();
    Texture* part = Target(8, 8, FMT_A32B32G32R32F);
    ASSERT_EQ(OK, device->DrawPrimitive(PT_TRIANGLESTRIP, 1, 1));
    RegisterRowFunction("test_shade_coordinates", nullptr);
    Texture* partPlain = Target(8, 8, FMT_A32B32G32R32F);
    ASSERT_EQ(OK, device->DrawPrimitive(PT_TRIANGLESTRIP, 1, 1));
    EXPECT_EQ(bytes(part), bytes(partPlain));
    ASSERT_FALSE(g_RowCalls.empty());
    uint32_t pixels = 0;
    for (const RowCall& call : g_RowCalls) {
        EXPECT_EQ(call.x + call.count, 8u) << call.y;
        pixels += call.count;
    }
    EXPECT_EQ(pixels, 36u); // the diagonal's pixels and those right of it
}

// Samples taken a run at a time read what single samples read, for every
// filter and address state, in one texel row and across rows.
TEST_F(Gfx9Shading, SampleRunsReadWhatSamplesRead)
{
    for (uint32_t format : {FMT_R32F, FMT_G16R16F, FMT_A8R8G8B8}) {
        Texture* source = nullptr;
        ASSERT_EQ(OK, device->CreateTexture(4, 3, 1, 0, format, POOL_MANAGED, &source, nullptr));
        textures.push_back(source);
        Surface* s = source->PeekLevel(0, 0);
        for (uint32_t i = 0; i < s->Pitch() * s->GetHeight(); ++i)
            s->Bits()[i] = uint8_t(i * 37 + 11);
        device->SetTexture(0, source);
        device->SetSamplerState(0, SAMP_BORDERCOLOR, 0x80FF4020u);
        const float us[] = {0.1f, 0.375f, -0.5f, 1.7f, 0.99f, -2.25f, 0.5f, 3.0f};
        const float oneRow[] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
        const float mixed[] = {0.1f, 0.5f, 0.9f, -0.2f, 1.3f, 0.5f, 0.7f, -1.5f};
        for (uint32_t filter : {1u, 2u})
            for (uint32_t address : {1u, 2u, 3u, 4u, 5u}) {
                device->SetSamplerState(0, SAMP_MAGFILTER, filter);
                device->SetSamplerState(0, SAMP_ADDRESSU, address);
                device->SetSamplerState(0, SAMP_ADDRESSV, address);
                for (const float* vs : {oneRow, mixed}) {
                    PixelInputs in(*device, 1, 1);
                    float run[8][4], single[4];
                    in.SampleRun(0, us, vs, 8, run);
                    for (int i = 0; i < 8; ++i) {
                        in.Sample(0, us[i], vs[i], single);
                        EXPECT_EQ(std::memcmp(run[i], single, sizeof single), 0)
                            << format << " " << filter << " " << address << " " << us[i] << "," << vs[i];
                    }
                    EXPECT_EQ(in.IsPointSampled(0), filter == 1);
                }
            }
    }
}

} // namespace
