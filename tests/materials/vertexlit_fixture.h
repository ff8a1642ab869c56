// The vertex-lit surface classes over a headless renderer whose shader
// folder holds the repository's sources: every engine row of the lit
// family registered, world answers of the test's own (objects are
// FakeObject records, light pass parameters FakeLight records), a mesh and
// objects with recognisable rows, and readers of the device's draws.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "materials/qlr_material.h"
#include "materials/qlr_materialclasses.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matdoubleside.h"
#include "materials/qlr_matfresnel.h"
#include "materials/qlr_matobject.h"
#include "materials/qlr_matpass.h"
#include "materials/qlr_matvertexlit.h"
#include "plat_gfx9.h"
#include "plat_gfx9_device.h"
#include "plat_gfx9_record.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendindexbuffer.h"
#include "render/qlr_rendvertexbuffer.h"
#include "render/qlr_texture.h"
#include "support/shader_root.h"

namespace vertexlit_fixture {

using namespace qlr;
namespace fs = std::filesystem;
namespace gfx = plat::gfx9;

// An object as the hooks describe it; the tests hand its address over as
// the model context.
struct FakeObject {
    float rows[3][4];
    Vector4 info;
    uint flags;
};

inline ModelContext* AsContext(FakeObject* o)
{
    return reinterpret_cast<ModelContext*>(o);
}
inline const FakeObject* AsObject(const ModelContext* c)
{
    return reinterpret_cast<const FakeObject*>(c);
}

// A light pass parameter: the light and what the world adds to it.
struct FakeLight {
    MaterialLightParams params;
    MaterialLightExtras extras;
};

class VertexLitTest : public ::testing::Test, protected ShaderRoot {
protected:
    void SetUp() override
    {
        ShaderRoot::Make();
        const fs::path sources = fs::path(QLR_TEST_DATA_DIR) / "../../data/shaders";
        fs::copy(sources, root / "data/shaders", fs::copy_options::overwrite_existing | fs::copy_options::recursive);
        system = CreateMaterialSystem(renderer, nullptr, false);
        ASSERT_NE(system, nullptr);
        for (const char* row : {"MatGeneric", "MatVertexLitPerpixDX9", "MatDoubleSideDX9", "MatVertexLitPerpix2DDX9",
                                "MatFresnelDX9", "MatTreeDX9"})
            ASSERT_EQ(RegisterEngineMaterialClass(system, row), ClassRegistration::Registered) << row;
        lit = dynamic_cast<MatVertexLitPerpixDX9*>(system->FindMaterialClass(CStr("GenericVertexlit")));
        tree = dynamic_cast<MatTreeDX9*>(system->FindMaterialClass(CStr("Tree")));
        flat = dynamic_cast<MatVertexLitPerpix2DDX9*>(system->FindMaterialClass(CStr("Generic2D")));
        doubleSide = dynamic_cast<MatDoubleSideDX9*>(system->FindMaterialClass(CStr("DoubleSide")));
        fresnel = dynamic_cast<MatFresnelDX9*>(system->FindMaterialClass(CStr("GenericFresnel")));
        ASSERT_TRUE(lit && tree && flat && doubleSide && fresnel);

        MaterialPassHooks pass;
        pass.light = [](const void* data, MaterialLightParams* out) {
            *out = static_cast<const FakeLight*>(data)->params;
            return true;
        };
        SetMaterialPassHooks(pass);
        MaterialObjectHooks object;
        object.worldRows = [](const ModelContext* c, float out[3][4]) {
            std::memcpy(out, AsObject(c)->rows, sizeof AsObject(c)->rows);
        };
        object.instanceInfo = [](const ModelContext* c) { return AsObject(c)->info; };
        object.flags = [](const ModelContext* c) { return AsObject(c)->flags; };
        object.ambientColors = [](const Pipeline*, const ModelContext*, MaterialAmbientColors* out) {
            out->diffuse = FColor{0.5f, 0.5f, 0.5f, 1.0f};
            out->ambient = FColor{0.25f, 0.25f, 0.25f, 1.0f};
            out->specular = FColor{2.0f, 2.0f, 2.0f, 1.0f};
            return true;
        };
        object.lightExtras = [](const Pipeline*, const void* data, MaterialLightExtras* out) {
            *out = static_cast<const FakeLight*>(data)->extras;
            return true;
        };
        SetMaterialObjectHooks(object);

        vb = renderer->CreateVertexBuffer(0, 64, 32, CStr("test_vb"));
        ib = renderer->CreateIndexBuffer(gfx::FMT_INDEX16, 0, 96, CStr("test_ib"));
        ASSERT_TRUE(vb && ib);
        mesh = IMesh{gfx::PT_TRIANGLELIST, 32, ib, vb, 0, 0, 0, 0, 64, 32, 0, 0, 0};
        for (uint i = 0; i < 200; ++i) {
            FakeObject o{};
            for (uint r = 0; r < 3; ++r)
                for (uint c = 0; c < 4; ++c)
                    o.rows[r][c] = float(i * 100 + r * 10 + c);
            o.info = Vector4(float(i), 0.5f, 0.25f, 1.0f);
            objects.push_back(o);
        }
        device()->SetSnapshotCapacity(512);
        renderer->BeginScene();
    }
    void TearDown() override
    {
        if (renderer)
            renderer->EndScene();
        SetMaterialPassHooks(MaterialPassHooks());
        SetMaterialObjectHooks(MaterialObjectHooks());
        SetNormalMapsSwitch(nullptr);
        for (Material* m : made)
            m->Release();
        if (vb)
            vb->Release();
        if (ib)
            ib->Release();
        delete system;
        Free();
    }
    gfx::Device* device() const { return renderer->GetDXDevice(); }
    Material* New(MaterialClass* cls, uint format = 0)
    {
        auto* m = new Material(system, "materials/test");
        EXPECT_TRUE(m->SetMaterialClass(cls));
        made.push_back(m);
        if (format) {
            Material* clone = m->CreateClone(format);
            made.push_back(clone);
            return clone;
        }
        return m;
    }
    void SetTextureName(Material* m, uint index, const char* name)
    {
        const char* names[] = {CStr(name).Static().cstr()};
        m->SetTexture(index, names, 1, 0);
    }
    // One object drawn through a class's single-object path; answers the
    // snapshot of its draw.
    const gfx::DrawSnapshot* DrawOne(MaterialClass* cls, PassType pass, Material* m, void* data = nullptr,
                                     FakeObject* object = nullptr)
    {
        device()->ClearRecords();
        cls->OnSet(nullptr, pass);
        cls->SetModel(nullptr, pass, AsContext(object ? object : &objects[0]));
        cls->BeginPass(nullptr, pass, m, data);
        cls->RenderPass(nullptr, pass, m, &mesh, data);
        const auto shots = device()->GetSnapshots();
        return shots.empty() ? nullptr : shots.back();
    }
    static std::string Macros(const std::string& label)
    {
        const size_t open = label.find('[');
        return open == std::string::npos ? std::string() : label.substr(open);
    }
    static bool Has(const std::string& label, const char* macro)
    {
        return Macros(label).find(macro) != std::string::npos;
    }
    static void ExpectRow(const float* got, float x, float y, float z, float w)
    {
        EXPECT_FLOAT_EQ(got[0], x);
        EXPECT_FLOAT_EQ(got[1], y);
        EXPECT_FLOAT_EQ(got[2], z);
        EXPECT_FLOAT_EQ(got[3], w);
    }
    uint TextureId(Texture* t) const { return t && t->GetD3DTexture() ? t->GetD3DTexture()->GetId() : 0; }

    MaterialSystem* system = nullptr;
    MatVertexLitPerpixDX9* lit = nullptr;
    MatTreeDX9* tree = nullptr;
    MatVertexLitPerpix2DDX9* flat = nullptr;
    MatDoubleSideDX9* doubleSide = nullptr;
    MatFresnelDX9* fresnel = nullptr;
    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
    IMesh mesh{};
    std::vector<FakeObject> objects;
    std::vector<Material*> made;
};

} // namespace vertexlit_fixture
