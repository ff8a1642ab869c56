// The headless device's pixel stage: which draws run a registered pixel
// function, the coordinates it gets, how it samples and how its colours
// are stored.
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

} // namespace
