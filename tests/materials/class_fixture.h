// The scaffolding of the material-class tests, which drive the classes in
// the fake world: readers of the registers and shaders a draw saw; engine
// classes of named rows over a headless renderer whose shader folder holds
// the repository's sources (ClassTest), with the decal, volumetric-light
// and occluder family (SpecialClassTest), the sprite classes
// (SpriteClassTest), the ocean (OceanTest), the water classes beside a
// stand-in sea class (WaterClassTest) or the vertex-lit family
// (VertexLitTest) registered; and one lit class made directly over a
// device (LitClassTest).
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "fake_world.h"
#include "material_identity.h"
#include "files/qlr_xml.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialclasses.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matdoubleside.h"
#include "materials/qlr_matfresnel.h"
#include "materials/qlr_matobject.h"
#include "materials/qlr_matsimplerefract.h"
#include "materials/qlr_matsprite.h"
#include "materials/qlr_matvertexlit.h"
#include "materials/qlr_oceanmat.h"
#include "plat_gfx9.h"
#include "plat_gfx9_device.h"
#include "plat_gfx9_record.h"
#include "plat_gfx9_vendor.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendindexbuffer.h"
#include "render/qlr_rendvertexbuffer.h"
#include "render/qlr_texture.h"
#include "script/qlr_scriptvariable.h"
#include "support/render_fixture.h"
#include "support/shader_root.h"

namespace class_fixture {

using namespace fake_world;
using namespace material_identity;
namespace fs = std::filesystem;
namespace gfx = plat::gfx9;

inline void ExpectRow(const float* got, float x, float y, float z, float w)
{
    EXPECT_FLOAT_EQ(got[0], x);
    EXPECT_FLOAT_EQ(got[1], y);
    EXPECT_FLOAT_EQ(got[2], z);
    EXPECT_FLOAT_EQ(got[3], w);
}

inline void ExpectRow(const Vector4& got, float x, float y, float z, float w)
{
    ExpectRow(&got.x, x, y, z, w);
}

// The macro part ("[A B]") of a shader label, and whether it names a macro.
inline std::string Macros(const std::string& label)
{
    const size_t open = label.find('[');
    return open == std::string::npos ? std::string() : label.substr(open);
}

inline bool Has(const std::string& label, const char* macro)
{
    return Macros(label).find(macro) != std::string::npos;
}

// Every float register the draw saw is a finite number.
inline bool AllFinite(const gfx::DrawSnapshot* s)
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

inline uint TextureId(Texture* t)
{
    return t && t->GetD3DTexture() ? t->GetD3DTexture()->GetId() : 0;
}

// Engine classes of the named rows over the repository's shaders: a
// material system, a vertex buffer of 64 vertices of the derived fixture's
// stride and 96 indices, the device recording draws inside a scene, and the
// world the classes are driven with.
class ClassTest : public ::testing::Test, protected ShaderRoot {
protected:
    void Open(std::initializer_list<const char*> rows, uint stride, uint snapshots)
    {
        ShaderRoot::Make();
        CopyRepositoryShaders();
        system = CreateMaterialSystem(renderer, nullptr, false);
        ASSERT_NE(system, nullptr);
        for (const char* row : rows)
            ASSERT_EQ(RegisterEngineMaterialClass(system, row), ClassRegistration::Registered) << row;
        vb = renderer->CreateVertexBuffer(0, 64, stride, CStr("test_vb"));
        ib = renderer->CreateIndexBuffer(gfx::FMT_INDEX16, 0, 96, CStr("test_ib"));
        ASSERT_TRUE(vb && ib);
        device()->SetSnapshotCapacity(snapshots);
        renderer->BeginScene();
    }
    void TearDown() override
    {
        if (renderer)
            renderer->EndScene();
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
    // A material of the class, or its clone of that vertex format.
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
    Material* New(const char* cls) { return New(Class(cls)); }
    // A value by variable name; doubles hold the blend words exactly.
    struct Value {
        const char* name;
        double value;
    };
    // A material of the class with integer, boolean and float values by
    // name, finalised.
    Material* Finalized(MaterialClass* cls, const std::vector<Value>& values = {})
    {
        Material* m = New(cls);
        for (const Value& v : values) {
            const uint index = cls->GetVariableIndex(CStr(v.name));
            EXPECT_NE(index, 0xFFFFFFFFu) << v.name;
            switch (cls->GetVariableType(index)) {
            case DVT_INT:
                m->SetInteger(index, int(v.value));
                break;
            case DVT_BOOL:
                m->SetBoolean(index, v.value != 0.0);
                break;
            default:
                m->SetScalar(index, float(v.value));
                break;
            }
        }
        cls->OnMaterialFinalize(m);
        return m;
    }
    void SetTextureName(Material* m, uint index, const char* name)
    {
        const char* names[] = {CStr(name).Static().cstr()};
        m->SetTexture(index, names, 1, 0);
    }
    // One mesh of one object drawn through a class's single-object path;
    // answers the snapshot of its draw (null when nothing was drawn) and
    // keeps what BeginPass answered.
    const gfx::DrawSnapshot* Draw(MaterialClass* cls, PassType pass, Material* m, void* data, DrawnObject* object,
                                  IMesh* mesh)
    {
        device()->ClearRecords();
        cls->OnSet(host, pass);
        cls->SetModel(host, pass, object);
        answer = cls->BeginPass(host, pass, m, data);
        cls->RenderPass(host, pass, m, mesh, data);
        const auto shots = device()->GetSnapshots();
        return shots.empty() ? nullptr : shots.back();
    }

    FakeWorld world;
    MaterialHost* host = &world;
    MaterialSystem* system = nullptr;
    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
    std::vector<Material*> made;
    uint answer = 0; // what the last Draw's BeginPass answered
};

class SpecialClassTest : public ClassTest {
protected:
    void SetUp() override
    {
        Open({"MatDecal", "MatDecalTree", "MatVolLight", "OccluderMat"}, 28, 256);
        previousSink = SetLogSeamSink(
            [](int level, const char* text, void* user) {
                if (level >= 4)
                    static_cast<std::vector<std::string>*>(user)->push_back(text);
            },
            &log, &previousUser);
        world.ambient = MaterialAmbientColors{FColor{0.5f, 0.5f, 0.5f, 1.0f}, FColor{0.25f, 0.25f, 0.25f, 1.0f},
                                              FColor{2.0f, 2.0f, 2.0f, 1.0f}};
        world.ambientDirection = Vector3(0, 0, -1);
        world.itemMeshes = true;
        world.depthTextureDistance = 3072;
        world.renderType = 1;
        // The engine's own view, whose depth texture distance decals take.
        engine->pipeline = &world;
        item = FakeItem{IMesh{gfx::PT_TRIANGLELIST, 28, ib, vb, 0, 0, 0, 0, 64, 20, 0, 0, 0}, 0, nullptr};
        for (uint r = 0; r < 3; ++r)
            for (uint c = 0; c < 4; ++c)
                object.rows[r][c] = float(r * 10 + c);
        object.info = Vector4(7, 8, 9, 10);
    }
    void TearDown() override
    {
        SetLogSeamSink(previousSink, previousUser);
        ClassTest::TearDown();
    }
    // The object's mesh item drawn through a class's single-object path.
    const gfx::DrawSnapshot* DrawOne(MaterialClass* cls, PassType pass, Material* m, void* data = nullptr)
    {
        return Draw(cls, pass, m, data, &object, &item.mesh);
    }

    FakeItem item{};
    FakeObject object;
    std::vector<std::string> log;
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

class VertexLitTest : public ClassTest {
protected:
    void SetUp() override
    {
        Open({"MatGeneric", "MatVertexLitPerpixDX9", "MatDoubleSideDX9", "MatVertexLitPerpix2DDX9", "MatFresnelDX9",
              "MatTreeDX9"},
             32, 512);
        lit = dynamic_cast<MatVertexLitPerpixDX9*>(Class("GenericVertexlit"));
        tree = dynamic_cast<MatTreeDX9*>(Class("Tree"));
        flat = dynamic_cast<MatVertexLitPerpix2DDX9*>(Class("Generic2D"));
        doubleSide = dynamic_cast<MatDoubleSideDX9*>(Class("DoubleSide"));
        fresnel = dynamic_cast<MatFresnelDX9*>(Class("GenericFresnel"));
        ASSERT_TRUE(lit && tree && flat && doubleSide && fresnel);
        world.ambient = MaterialAmbientColors{FColor{0.5f, 0.5f, 0.5f, 1.0f}, FColor{0.25f, 0.25f, 0.25f, 1.0f},
                                              FColor{2.0f, 2.0f, 2.0f, 1.0f}};
        mesh = IMesh{gfx::PT_TRIANGLELIST, 32, ib, vb, 0, 0, 0, 0, 64, 32, 0, 0, 0};
        objects.resize(200);
        for (uint i = 0; i < 200; ++i) {
            for (uint r = 0; r < 3; ++r)
                for (uint c = 0; c < 4; ++c)
                    objects[i].rows[r][c] = float(i * 100 + r * 10 + c);
            objects[i].info = Vector4(float(i), 0.5f, 0.25f, 1.0f);
        }
    }
    // One object (the first without one named) drawn through a class's
    // single-object path.
    const gfx::DrawSnapshot* DrawOne(MaterialClass* cls, PassType pass, Material* m, void* data = nullptr,
                                     FakeObject* object = nullptr)
    {
        return Draw(cls, pass, m, data, object ? object : &objects[0], &mesh);
    }

    MatVertexLitPerpixDX9* lit = nullptr;
    MatTreeDX9* tree = nullptr;
    MatVertexLitPerpix2DDX9* flat = nullptr;
    MatDoubleSideDX9* doubleSide = nullptr;
    MatFresnelDX9* fresnel = nullptr;
    IMesh mesh{};
    std::vector<FakeObject> objects;
};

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
        world.bonePool.resize(256 * 12);
        for (qlr::uint i = 0; i < world.bonePool.size(); ++i)
            world.bonePool[i] = float(i / 12);
        world.ambient =
            qlr::MaterialAmbientColors{qlr::FColor{0.5f, 0.5f, 0.5f, 1.0f}, qlr::FColor{0.25f, 0.25f, 0.25f, 1.0f},
                                       qlr::FColor{1.0f, 1.0f, 1.0f, 1.0f}};
        normalMaps.value.i = 1;
        qlr::SetNormalMapsSwitch(&normalMaps);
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
        qlr::SetNormalMapsSwitch(nullptr);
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
    qlr::uint IdOf(qlr::uint globalTexture) { return TextureId(system->GetTexture(globalTexture)); }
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
        class_fixture::ExpectRow(got, x, y, z, w);
    }

    FakeWorld world;
    qlr::MaterialHost* host = &world;
    qlr::Variable normalMaps; // the script's "r_normal"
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

// The sprite classes over the special classes' fixture: their rows
// registered besides the others, a sprite size the world answers for every
// object, and the instanced path of the pass protocol.
class SpriteClassTest : public SpecialClassTest {
protected:
    void SetUp() override
    {
        SpecialClassTest::SetUp();
        for (const char* row : {"MatGenericSprite", "MatSprite", "MatSimpleRefract"})
            ASSERT_EQ(RegisterEngineMaterialClass(system, row), ClassRegistration::Registered) << row;
        generic = dynamic_cast<MatGenericSprite*>(Class("GenericSprite"));
        sprite = dynamic_cast<MatSprite*>(Class("Sprite"));
        refract = dynamic_cast<MatSimpleRefract*>(Class("SimpleRefract"));
        ASSERT_TRUE(generic && sprite && refract);
        world.spriteSize = Vector2(1.0f, 1.0f);
        world.depthTexture = system->GetTexture(MV_BLACK_TEXTURE);
        system->SetScalar(MV_DEPTH_RANGE, 6400.0f);
        // The pipeline's sprite items: no buffers of their own.
        item.mesh = IMesh{gfx::PT_TRIANGLELIST, 0, nullptr, nullptr, 0, 0, 0, 0, 4, 2, 0, 0, 0};
    }
    // One batch of the objects through the instanced path, the last of its
    // frame; answers the draws it made.
    std::vector<const gfx::DrawSnapshot*> DrawBatch(MatGenericSprite* cls, Material* m,
                                                    std::vector<FakeObject>& objects)
    {
        std::vector<DrawnObject*> contexts;
        for (FakeObject& o : objects)
            contexts.push_back(&o);
        device()->ClearRecords();
        cls->OnSet(host, PASS_AMBIENT);
        cls->BeginInstanced(host, PASS_AMBIENT, contexts.empty() ? nullptr : contexts[0], m, &item.mesh, nullptr);
        cls->RenderInstances(host, PASS_AMBIENT, &item.mesh, contexts.data(), uint(contexts.size()));
        // The frame ends with the batch: the class lets its objects go.
        cls->EndFrame();
        return device()->GetSnapshots();
    }

    MatGenericSprite* generic = nullptr;
    MatSprite* sprite = nullptr;
    MatSimpleRefract* refract = nullptr;
};

// The sea's cameras: a 90-degree field of view (a screen edge is 45
// degrees off the axis) at 4:3.
constexpr float OCEAN_FOV = 1.5707964f;
constexpr float OCEAN_ASPECT = 4.0f / 3.0f;

// The view globals of a camera at `eye` looking along `forward` with
// `upHint` roughly up, reaching 1000 units; the rows of its camera-to-world
// matrix are right, up and forward.
inline OceanMat::GridInput OceanCamera(const Vector3& eye, const Vector3& forward,
                                       const Vector3& upHint = Vector3(0, 0, 1))
{
    const auto normalised = [](const Vector3& v) { return v * (1.0f / std::sqrt(Vector3::Dot(v, v))); };
    const Vector3 f = normalised(forward);
    const Vector3 r = normalised(Vector3::Cross(upHint, f));
    const Vector3 u = Vector3::Cross(f, r);
    Matrix44 camera;
    camera.m[0] = Vector4(r, 0.0f);
    camera.m[1] = Vector4(u, 0.0f);
    camera.m[2] = Vector4(f, 0.0f);
    camera.m[3] = Vector4(eye, 1.0f);
    OceanMat::GridInput in;
    EXPECT_TRUE(camera.GetInverse(in.view));
    in.eye = Vector4(eye, 1.0f);
    in.projection = Matrix44::Perspective(OCEAN_FOV, OCEAN_ASPECT, 1.0f, 1000.0f);
    in.aspect = OCEAN_ASPECT;
    in.farPlane = 1000.0f;
    in.depthRange = 1000.0f;
    return in;
}

// "OceanMat" over the special classes' fixture: the class registered, a
// finished material maker and a settings document whose "render" element
// the tests fill.
class OceanTest : public SpecialClassTest {
protected:
    void SetUp() override
    {
        SpecialClassTest::SetUp();
        ASSERT_EQ(RegisterEngineMaterialClass(system, "OceanMat"), ClassRegistration::Registered);
        ocean = dynamic_cast<OceanMat*>(Class("OceanMat"));
        ASSERT_NE(ocean, nullptr);
    }
    // A finished ocean material with these float values set.
    Material* Finalized(const std::vector<std::pair<uint, float>>& values = {})
    {
        Material* m = New("OceanMat");
        for (const auto& v : values)
            m->SetScalar(v.first, v.second);
        ocean->OnMaterialFinalize(m);
        return m;
    }
    // A "config" element whose "render" element has "oceandetail" (none
    // for a null text).
    TiXmlElement* Settings(const char* detail)
    {
        config = std::make_unique<TiXmlElement>("config");
        if (detail) {
            auto* render = new TiXmlElement("render");
            render->SetAttribute("oceandetail", detail);
            config->LinkEndChild(render);
        }
        return config.get();
    }
    const char* Detail() const
    {
        const TiXmlElement* render = config->FirstChildElement("render");
        return render ? render->Attribute("oceandetail", static_cast<const char*>(nullptr)).cstr() : nullptr;
    }

    OceanMat* ocean = nullptr;
    std::unique_ptr<TiXmlElement> config;
};

// The water classes over the special classes' fixture: a world with a sea,
// a sun and a box, and a stand-in for the sea's own class that declares
// the variables the water classes read of it.
// The sea's variables as the decal and underwater classes look them up.
class SeaClass : public MaterialClass {
public:
    explicit SeaClass(MaterialSystem* system) : MaterialClass(system)
    {
        for (const char* name : {"OceanWave2Scale", "OceanPatchSize", "FoamTexScale", "detailmapres",
                                 "OceanHeightCorrection", "OceanChoppyParam", "OceanHeightOffs", "userheight",
                                 "smallbumpspeed", "GlobalLight", "TerrainDepth", "uw_meter", "uw_luminance",
                                 "DeepTexScale", "DeepNoiseRatio"})
            AddVarDef(MaterialVarDef(DVT_FLOAT, name, "1", "slider", nullptr, ""));
        for (const char* name : {"ColorFoam", "colorcoast", "colordeep"})
            AddVarDef(MaterialVarDef(DVT_COLOR, name, "1 1 1 1", "color", nullptr, ""));
        for (const char* name : {"FoamTexture", "causticmap", "DeepTexture", "detailmap"})
            AddVarDef(MaterialVarDef(DVT_TEXTURE, name, "", "texture", nullptr, ""));
    }
    const char* GetName() const override { return "TestSea"; }
};

class WaterClassTest : public SpecialClassTest {
protected:
    void SetUp() override
    {
        SpecialClassTest::SetUp();
        for (const char* row : {"OceanMatUnderwater", "OceanMatDecal"})
            ASSERT_EQ(RegisterEngineMaterialClass(system, row), ClassRegistration::Registered) << row;
        ASSERT_TRUE(AddOrDeleteMaterialClass(system, new SeaClass(system)));
        // The world has a sea, a sun and a box; its clock and target as
        // the tests set them.
        world.sea = MaterialSea();
        world.sun = MaterialSun();
        world.worldBox = AAB{Vector3(0, 0, 0), Vector3(100, 200, 10)};
        world.target = Vector2(800.0f, 600.0f);
    }
    // A finalised material of the sea's stand-in class with these values.
    Material* Sea(const std::vector<std::pair<const char*, float>>& values = {})
    {
        Material* m = New("TestSea");
        MaterialClass* cls = Class("TestSea");
        for (uint i = 0; i < cls->GetNumVariables(); ++i)
            m->SetDefaultValue(i);
        for (const auto& v : values)
            m->SetScalar(cls->GetVariableIndex(CStr(v.first)), v.second);
        return m;
    }
    void SetSeaColor(Material* sea, const char* name, const FColor& c)
    {
        sea->SetColor(Class("TestSea")->GetVariableIndex(CStr(name)), c);
    }
    // Applies a settings document with that "render" element to a class.
    bool ApplySettings(MaterialClass* cls, const char* render)
    {
        document.Clear();
        std::string text = "<config>";
        if (render)
            text += std::string("<render ") + render + "/>";
        text += "</config>";
        document.Parse(text.c_str());
        return cls->OnChangeSettings(document.RootElement());
    }
    std::string RenderAttribute(const char* name)
    {
        TiXmlElement* render = document.RootElement()->FirstChildElement("render");
        const CStr value = render ? render->Attribute(name, static_cast<const char*>(nullptr)) : CStr();
        return value.cstr() ? value.cstr() : "(none)";
    }

    TiXmlDocument document;
};

} // namespace class_fixture
