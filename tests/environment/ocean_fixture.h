// The ocean tests' scaffolding: the current renderer on the headless
// device over a data root holding the repository's shaders, inside a
// scene, and readers and writers of the texels of its textures.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "materials/qlr_material.h"
#include "materials/qlr_materialclasses.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_oceanmat.h"
#include "plat_gfx9.h"
#include "plat_gfx9_device.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendrendertarget.h"
#include "render/qlr_texture.h"
#include "support/shader_root.h"

namespace ocean_fixture {

namespace gfx = plat::gfx9;

inline float HalfToFloat(uint16_t h)
{
    const int exponent = (h >> 10) & 0x1F;
    const int mantissa = h & 0x3FF;
    float v;
    if (exponent == 0)
        v = std::ldexp(float(mantissa), -24);
    else if (exponent == 31)
        v = mantissa ? NAN : INFINITY;
    else
        v = std::ldexp(float(mantissa | 0x400), exponent - 25);
    return (h & 0x8000) ? -v : v;
}

// The top level of a texture's device texture.
inline gfx::Surface* TopLevel(qlr::Texture* texture)
{
    return texture && texture->GetD3DTexture() ? texture->GetD3DTexture()->PeekLevel(0, 0) : nullptr;
}

// Channel c of texel (x, y) of a G16R16F, A16B16G16R16F, R32F or
// A32B32G32R32F texture.
inline float Texel(qlr::Texture* texture, uint32_t x, uint32_t y, uint32_t c)
{
    gfx::Surface* s = TopLevel(texture);
    const uint8_t* row = s->Bits() + size_t(y) * s->Pitch();
    switch (s->GetFormat()) {
    case gfx::FMT_G16R16F:
    case gfx::FMT_A16B16G16R16F: {
        const uint32_t channels = s->GetFormat() == gfx::FMT_G16R16F ? 2 : 4;
        uint16_t h;
        std::memcpy(&h, row + (size_t(x) * channels + c) * 2, 2);
        return HalfToFloat(h);
    }
    case gfx::FMT_A32B32G32R32F:
    case gfx::FMT_R32F: {
        const uint32_t channels = s->GetFormat() == gfx::FMT_R32F ? 1 : 4;
        float f;
        std::memcpy(&f, row + (size_t(x) * channels + c) * 4, 4);
        return f;
    }
    default:
        ADD_FAILURE() << "format " << s->GetFormat();
        return 0.0f;
    }
}

inline uint16_t RawHalf(qlr::Texture* texture, uint32_t x, uint32_t y, uint32_t c)
{
    gfx::Surface* s = TopLevel(texture);
    const uint32_t channels = s->GetFormat() == gfx::FMT_G16R16F ? 2 : 4;
    uint16_t h;
    std::memcpy(&h, s->Bits() + size_t(y) * s->Pitch() + (size_t(x) * channels + c) * 2, 2);
    return h;
}

// The renderer, current and inside a scene, over the repository's shaders.
class OceanTest : public ::testing::Test, protected ShaderRoot {
protected:
    void SetUp() override
    {
        ShaderRoot::MakeWithRepositoryShaders();
        ASSERT_EQ(renderer->BeginScene(), 0u);
    }
    void TearDown() override
    {
        if (renderer)
            renderer->EndScene();
        Free();
    }
    gfx::Device* device() const { return renderer->GetDXDevice(); }
};

// The same with a material system holding the ocean class, and finished
// ocean materials with the values the tests give by variable index.
class OceanMaterialTest : public OceanTest {
protected:
    void SetUp() override
    {
        OceanTest::SetUp();
        system = qlr::CreateMaterialSystem(renderer, nullptr, false);
        ASSERT_NE(system, nullptr);
        ASSERT_EQ(qlr::RegisterEngineMaterialClass(system, "OceanMat"), qlr::ClassRegistration::Registered);
        ocean = system->FindMaterialClass(qlr::CStr("OceanMat"));
        ASSERT_NE(ocean, nullptr);
    }
    void TearDown() override
    {
        for (qlr::Material* m : made)
            m->Release();
        delete system;
        OceanTest::TearDown();
    }
    struct Value {
        qlr::uint index;
        double value;
    };
    qlr::Material* Sea(const std::vector<Value>& values = {})
    {
        auto* m = new qlr::Material(system, "materials/sea");
        EXPECT_TRUE(m->SetMaterialClass(ocean));
        made.push_back(m);
        ocean->OnMaterialFinalize(m);
        Set(m, values);
        return m;
    }
    void Set(qlr::Material* m, const std::vector<Value>& values)
    {
        for (const Value& v : values) {
            if (v.index == qlr::OceanMat::MV_OCEAN_GAUSS_INSTANCE)
                m->SetInteger(v.index, int(v.value));
            else
                m->SetScalar(v.index, float(v.value));
        }
    }

    qlr::MaterialSystem* system = nullptr;
    qlr::MaterialClass* ocean = nullptr;
    std::vector<qlr::Material*> made;
};

} // namespace ocean_fixture
