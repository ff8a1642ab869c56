// The decal, volumetric-light and occluder classes over a headless renderer
// whose shader folder holds the repository's sources: the rows of the
// three families registered, world answers of the test's own (objects are
// FakeObject records, meshes FakeItem records carrying flags and a record,
// a depth-texture distance and render type the test sets), and readers of
// the device's draws.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/qlr_logseam.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialclasses.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matmeshhooks.h"
#include "materials/qlr_matobject.h"
#include "materials/qlr_matpass.h"
#include "plat_gfx9.h"
#include "plat_gfx9_device.h"
#include "plat_gfx9_record.h"
#include "plat_gfx9_vendor.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendindexbuffer.h"
#include "render/qlr_rendvertexbuffer.h"
#include "render/qlr_texture.h"
#include "support/shader_root.h"

namespace special_fixture {

using namespace qlr;
namespace fs = std::filesystem;
namespace gfx = plat::gfx9;

struct FakeObject {
    float rows[3][4];
    Vector4 info;
};

inline ModelContext* AsContext(FakeObject* o)
{
    return reinterpret_cast<ModelContext*>(o);
}

// A mesh item as the hooks read it: the drawing record, then its flags and
// user record.
struct FakeItem {
    IMesh mesh;
    uint flags;
    void* user;
};

// What the fake world answers.
struct World {
    bool hasPipeline = true;
    uint depthTextureDistance = 3072;
    uint renderType = 1;
    Texture* depthTexture = nullptr;
    std::vector<std::string> log;
};
inline World g_World;

// A world decal record: its fade parameter and remaining life.
struct FakeDecal {
    float fade;
    float life;
};

// An occluder record: box, then placement.
struct FakeOccluder {
    AAB box;
    Matrix43 placement;
};

class SpecialClassTest : public ::testing::Test, protected ShaderRoot {
protected:
    void SetUp() override
    {
        ShaderRoot::Make();
        const fs::path sources = fs::path(QLR_TEST_DATA_DIR) / "../../data/shaders";
        fs::copy(sources, root / "data/shaders", fs::copy_options::overwrite_existing | fs::copy_options::recursive);
        system = CreateMaterialSystem(renderer, nullptr, false);
        ASSERT_NE(system, nullptr);
        for (const char* row : {"MatDecal", "MatDecalTree", "MatVolLight", "OccluderMat"})
            ASSERT_EQ(RegisterEngineMaterialClass(system, row), ClassRegistration::Registered) << row;

        g_World = World();
        previousSink = SetLogSeamSink(
            [](int level, const char* text, void*) {
                if (level >= 4)
                    g_World.log.push_back(text);
            },
            nullptr, &previousUser);
        MaterialObjectHooks object;
        object.worldRows = [](const ModelContext* c, float out[3][4]) {
            std::memcpy(out, reinterpret_cast<const FakeObject*>(c)->rows, 12 * sizeof(float));
        };
        object.instanceInfo = [](const ModelContext* c) { return reinterpret_cast<const FakeObject*>(c)->info; };
        object.ambientColors = [](const Pipeline*, const ModelContext*, MaterialAmbientColors* out) {
            out->diffuse = FColor{0.5f, 0.5f, 0.5f, 1.0f};
            out->ambient = FColor{0.25f, 0.25f, 0.25f, 1.0f};
            out->specular = FColor{2.0f, 2.0f, 2.0f, 1.0f};
            return true;
        };
        SetMaterialObjectHooks(object);
        MaterialPassHooks pass;
        pass.light = [](const void* data, MaterialLightParams* out) {
            *out = *static_cast<const MaterialLightParams*>(data);
            return true;
        };
        pass.ambientDirection = [](const Pipeline*, const ModelContext*) { return Vector3(0, 0, -1); };
        SetMaterialPassHooks(pass);
        MaterialMeshHooks mesh;
        mesh.meshFlags = [](const IMesh* m) { return reinterpret_cast<const FakeItem*>(m)->flags; };
        mesh.userData = [](const IMesh* m) { return reinterpret_cast<const FakeItem*>(m)->user; };
        mesh.depthTextureDistance = [](const Pipeline*, uint* out) {
            *out = g_World.depthTextureDistance;
            return g_World.hasPipeline;
        };
        mesh.depthTexture = [](const Pipeline*) { return g_World.depthTexture; };
        mesh.renderType = [](const Pipeline*) { return g_World.renderType; };
        mesh.decalFade = [](const void* record, float* fade, float* life) {
            *fade = static_cast<const FakeDecal*>(record)->fade;
            *life = static_cast<const FakeDecal*>(record)->life;
            return true;
        };
        mesh.occluder = [](const void* record, AAB* box, Matrix43* placement) {
            *box = static_cast<const FakeOccluder*>(record)->box;
            *placement = static_cast<const FakeOccluder*>(record)->placement;
            return true;
        };
        SetMaterialMeshHooks(mesh);

        vb = renderer->CreateVertexBuffer(0, 64, 28, CStr("test_vb"));
        ib = renderer->CreateIndexBuffer(gfx::FMT_INDEX16, 0, 96, CStr("test_ib"));
        ASSERT_TRUE(vb && ib);
        item = FakeItem{IMesh{gfx::PT_TRIANGLELIST, 28, ib, vb, 0, 0, 0, 0, 64, 20, 0, 0, 0}, 0, nullptr};
        for (uint r = 0; r < 3; ++r)
            for (uint c = 0; c < 4; ++c)
                this->object.rows[r][c] = float(r * 10 + c);
        this->object.info = Vector4(7, 8, 9, 10);
        device()->SetSnapshotCapacity(256);
        renderer->BeginScene();
    }
    void TearDown() override
    {
        if (renderer)
            renderer->EndScene();
        SetLogSeamSink(previousSink, previousUser);
        SetMaterialPassHooks(MaterialPassHooks());
        SetMaterialObjectHooks(MaterialObjectHooks());
        SetMaterialMeshHooks(MaterialMeshHooks());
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
    MaterialClass* Class(const char* name) { return system->FindMaterialClass(CStr(name)); }
    Material* New(const char* cls)
    {
        auto* m = new Material(system, "materials/test");
        EXPECT_TRUE(m->SetMaterialClass(Class(cls)));
        made.push_back(m);
        return m;
    }
    // One mesh drawn through a class's single-object path; answers the
    // snapshot of its draw (null when nothing was drawn).
    const gfx::DrawSnapshot* DrawOne(MaterialClass* cls, PassType pass, Material* m, void* data = nullptr)
    {
        device()->ClearRecords();
        cls->OnSet(nullptr, pass);
        cls->SetModel(nullptr, pass, AsContext(&object));
        answer = cls->BeginPass(nullptr, pass, m, data);
        cls->RenderPass(nullptr, pass, m, &item.mesh, data);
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
    // Every float register the draw saw is a finite number.
    static bool AllFinite(const gfx::DrawSnapshot* s)
    {
        for (const auto& row : s->vsFloat)
            for (float v : row)
                if (!std::isfinite(v))
                    return false;
        for (const auto& row : s->psFloat)
            for (float v : row)
                if (!std::isfinite(v))
                    return false;
        return true;
    }
    uint TextureId(Texture* t) const { return t && t->GetD3DTexture() ? t->GetD3DTexture()->GetId() : 0; }

    MaterialSystem* system = nullptr;
    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
    FakeItem item{};
    FakeObject object{};
    uint answer = 0; // what the last DrawOne's BeginPass answered
    std::vector<Material*> made;
    LogSeamSink previousSink = nullptr;
    void* previousUser = nullptr;
};

// `Base` run with the vendor library's stereo on: an adapter of the
// vendor, stereo available and active, its eye separation, separation and
// convergence set.
template <class Base> class WithStereo : public Base {
protected:
    void SetUp() override
    {
        vendor.stereoAvailable = true;
        vendor.stereoActive = true;
        vendor.eyeSeparation = 6.0f;
        vendor.separation = 50.0f;
        vendor.convergence = 2.0f;
        gfx::AdapterConfig adapter = gfx::DefaultAdapter();
        adapter.identifier.vendorId = 0x10DE;
        gfx::SetAdapterTable({adapter});
        gfx::SetVendorGpu(&vendor);
        Base::SetUp();
    }
    void TearDown() override
    {
        Base::TearDown();
        gfx::SetVendorGpu(nullptr);
        gfx::SetAdapterTable({});
    }
    gfx::ScriptedVendorGpu vendor;
};

} // namespace special_fixture
