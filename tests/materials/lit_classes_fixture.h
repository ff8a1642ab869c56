// A headless device with a material system, fake drawn objects and world
// answers for the lit surface classes, a mesh with real buffers, and
// readers of the registers and of the draws the device saw.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/qlr_staticbuffer.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matobject.h"
#include "materials/qlr_matpass.h"
#include "plat_gfx9.h"
#include "plat_gfx9_device.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendvertexbuffer.h"
#include "render/qlr_texture.h"
#include "script/qlr_scriptvariable.h"
#include "support/render_fixture.h"

namespace litfix {

// What a drawn object is for the fake world: its 16 constants, flags,
// crossfade weight and first matrix.
struct FakeObject {
    float constants[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
    qlr::uint flags = 0;
    float crossfade = 0.0f;
    qlr::uint firstMatrix = 0;
    qlr::ModelContext* Context() { return reinterpret_cast<qlr::ModelContext*>(this); }
    static const FakeObject* Of(const qlr::ModelContext* c) { return reinterpret_cast<const FakeObject*>(c); }
};

// The fake world's bone pool: matrix i holds i in every float.
inline float g_Pool[256][12];
inline qlr::uint g_LastBoneIndex = 0;
// The script's "r_normal" the classes read.
inline qlr::Variable g_NormalMaps;
inline qlr::MaterialLightExtras g_Extras;

inline void InstallHooks()
{
    for (qlr::uint i = 0; i < 256; ++i)
        for (float& v : g_Pool[i])
            v = float(i);
    g_NormalMaps.value.i = 1;
    g_Extras = qlr::MaterialLightExtras();
    qlr::MaterialObjectHooks objects;
    objects.worldRows = [](const qlr::ModelContext* c, float out[3][4]) {
        std::memcpy(out, FakeObject::Of(c)->constants, 12 * sizeof(float));
    };
    objects.instanceInfo = [](const qlr::ModelContext* c) {
        const float* info = FakeObject::Of(c)->constants + 12;
        return qlr::Vector4(info[0], info[1], info[2], info[3]);
    };
    objects.flags = [](const qlr::ModelContext* c) { return FakeObject::Of(c)->flags; };
    objects.crossfade = [](const qlr::ModelContext* c) { return FakeObject::Of(c)->crossfade; };
    objects.bones = [](const qlr::Pipeline*, const qlr::ModelContext* c, const qlr::IMesh* mesh,
                       qlr::uint count) -> const float* {
        const qlr::uint first = FakeObject::Of(c)->firstMatrix + mesh->firstMatrix;
        g_LastBoneIndex = first;
        return first + count <= 256 ? g_Pool[first] : nullptr;
    };
    objects.ambientColors = [](const qlr::Pipeline*, const qlr::ModelContext*, qlr::MaterialAmbientColors* out) {
        out->diffuse = qlr::FColor{0.5f, 0.5f, 0.5f, 1.0f};
        out->ambient = qlr::FColor{0.25f, 0.25f, 0.25f, 1.0f};
        out->specular = qlr::FColor{1.0f, 1.0f, 1.0f, 1.0f};
        return true;
    };
    objects.lightExtras = [](const qlr::Pipeline*, const void*, qlr::MaterialLightExtras* out) {
        *out = g_Extras;
        return true;
    };
    qlr::SetMaterialObjectHooks(objects);
    qlr::SetNormalMapsSwitch(&g_NormalMaps);
    qlr::MaterialPassHooks pass;
    pass.light = [](const void* data, qlr::MaterialLightParams* out) {
        *out = *static_cast<const qlr::MaterialLightParams*>(data);
        return true;
    };
    qlr::SetMaterialPassHooks(pass);
}

inline void RemoveHooks()
{
    qlr::SetMaterialObjectHooks(qlr::MaterialObjectHooks());
    qlr::SetNormalMapsSwitch(nullptr);
    qlr::SetMaterialPassHooks(qlr::MaterialPassHooks());
}

// A class of type T over a headless device, registered with nothing.
template <class T> class LitClassTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        renderer = render_fixture::NewRenderer();
        ASSERT_NE(renderer, nullptr);
        saved = qlr::g_pStatic;
        pool = qlr::CreateStaticBuffer(1 << 16, qlr::SBF_THREADSAFE);
        qlr::g_pStatic = pool;
        system = new qlr::IMaterialSystem(renderer);
        cls = new T(system);
        ASSERT_EQ(cls->OnInit(nullptr), 0);
        InstallHooks();
        vertices = renderer->CreateVertexBuffer(0, 64, 32, qlr::CStr("test_vertices"));
        indices = renderer->CreateIndexBuffer(101, 0, 96, qlr::CStr("test_indices"));
        std::memset(&mesh, 0, sizeof mesh);
        mesh.primitiveType = plat::gfx9::PT_TRIANGLELIST;
        mesh.vertexStride = 32;
        mesh.vertexBuffer = vertices;
        mesh.indexBuffer = indices;
        mesh.vertexCount = 64;
        mesh.primitiveCount = 32;
        mesh.matrixCount = 2;
        mesh.weightsPerVertex = 4;
        device()->SetSnapshotCapacity(256);
        device()->SetCallLogCapacity(4096);
        device()->BeginScene(); // draws count inside a scene only
    }
    void TearDown() override
    {
        RemoveHooks();
        if (renderer)
            device()->EndScene();
        for (qlr::Material* m : made)
            m->Release();
        if (vertices)
            vertices->Release();
        if (indices)
            indices->Release();
        delete cls;
        delete system;
        if (renderer)
            renderer->Release();
        qlr::g_pStatic = saved;
        delete pool;
    }
    qlr::Material* Make(const char* name = "lit")
    {
        auto* m = new qlr::Material(system, name);
        EXPECT_TRUE(m->SetMaterialClass(cls));
        made.push_back(m);
        return m;
    }
    void SetTextureName(qlr::Material* m, qlr::uint index, const char* name)
    {
        const char* names[] = {qlr::CStr(name).Static().cstr()};
        m->SetTexture(index, names, 1, 0);
    }
    plat::gfx9::Device* device() const { return renderer->GetDXDevice(); }
    qlr::Vector4 VS(qlr::uint reg)
    {
        float v[4] = {};
        device()->GetVertexShaderConstantF(reg, v, 1);
        return qlr::Vector4(v[0], v[1], v[2], v[3]);
    }
    qlr::Vector4 PS(qlr::uint reg)
    {
        float v[4] = {};
        device()->GetPixelShaderConstantF(reg, v, 1);
        return qlr::Vector4(v[0], v[1], v[2], v[3]);
    }
    // The device id of what sampler s holds (0 for nothing).
    qlr::uint Bound(qlr::uint sampler)
    {
        plat::gfx9::BaseTexture* t = nullptr;
        device()->GetTexture(sampler, &t);
        qlr::uint id = t ? t->GetId() : 0;
        if (t)
            t->Release();
        return id;
    }
    qlr::uint IdOf(qlr::uint globalTexture)
    {
        qlr::Texture* t = system->GetTexture(globalTexture);
        return t && t->GetD3DTexture() ? t->GetD3DTexture()->GetId() : 0;
    }
    std::vector<const plat::gfx9::DrawSnapshot*> Draws() { return device()->GetSnapshots(); }
    // The last frequency word sent for a stream (1 when none was).
    qlr::uint LastFrequency(qlr::uint stream)
    {
        qlr::uint value = 1;
        for (const plat::gfx9::CallRecord& c : device()->GetCallLog())
            if (c.call == plat::gfx9::Call::SetStreamSourceFreq && c.args[0] == stream)
                value = c.args[1];
        return value;
    }
    static void ExpectRow(const qlr::Vector4& got, float x, float y, float z, float w)
    {
        EXPECT_FLOAT_EQ(got.x, x);
        EXPECT_FLOAT_EQ(got.y, y);
        EXPECT_FLOAT_EQ(got.z, z);
        EXPECT_FLOAT_EQ(got.w, w);
    }

    render_fixture::FakeEngine engine;
    qlr::IRenderer* renderer = nullptr;
    qlr::StaticBuffer* saved = nullptr;
    qlr::StaticBuffer* pool = nullptr;
    qlr::IMaterialSystem* system = nullptr;
    T* cls = nullptr;
    std::vector<qlr::Material*> made;
    qlr::VertexBuffer* vertices = nullptr;
    qlr::IndexBuffer* indices = nullptr;
    qlr::IMesh mesh;
};

} // namespace litfix
