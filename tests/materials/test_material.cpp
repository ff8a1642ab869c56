// Material instances and the material class base: defaults, records and the
// packed block, script references, texture records with their load flags,
// frame selection and special textures, loading and touching, comparison,
// copying and blending, clones and class changes.
#include <gtest/gtest.h>

#include <cstdio>

#include <cstring>
#include <string>
#include <vector>

#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "fake_world.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialclass.h"
#include "materials/qlr_materialsystem.h"
#include "pool_log_fixture.h"
#include "render/qlr_texture.h"
#include "resources/qlr_resourcemanager.h"
#include "script/qlr_scriptvariable.h"
#include "plat_gfx9_device.h"
#include "support/render_fixture.h"
#include "material_identity.h"

using namespace qlr;
using material_identity::ClassName;
using material_identity::MaterialKey;
using material_identity::Pooled;
using material_identity::SameCounted;

namespace {

enum Slot : uint {
    V_SCALE,
    V_TINT,
    V_DIFFUSE,
    V_COUNT,
    V_FLAG,
    V_OFFSET,
    V_XFORM,
    V_LABEL,
    V_PTR,
    V_LIGHTMAP,
    V_DETAIL,
    V_NUM
};

class TestClass : public MaterialClass {
public:
    explicit TestClass(MaterialSystem* system, uint extra = 0, const char* name = "Test")
        : MaterialClass(system), m_pName(name)
    {
        AddVarDef(MaterialVarDef(DVT_FLOAT, "scale", "0.5", "slider", "0 1 0.1", "scale"));
        AddVarDef(MaterialVarDef(DVT_COLOR, "tint", "1 0 0 1", nullptr, nullptr, nullptr));
        AddVarDef(MaterialVarDef(DVT_TEXTURE, "diffuse", nullptr, nullptr, nullptr, nullptr, nullptr, 0, 12));
        AddVarDef(MaterialVarDef(DVT_INT, "count", "7", nullptr, nullptr, nullptr));
        AddVarDef(MaterialVarDef(DVT_BOOL, "flag", "true", nullptr, nullptr, nullptr));
        AddVarDef(MaterialVarDef(DVT_VECTOR, "offset", "1 2 3 4", nullptr, nullptr, nullptr));
        AddVarDef(MaterialVarDef(DVT_MATRIX, "xform", nullptr, nullptr, nullptr, nullptr));
        AddVarDef(MaterialVarDef(DVT_STRING, "label", "hello", nullptr, nullptr, nullptr));
        AddVarDef(MaterialVarDef(DVT_UNNAMED_12, "ptr", nullptr, nullptr, nullptr, nullptr));
        AddVarDef(MaterialVarDef(DVT_TEXTURE, "lightmap", nullptr, nullptr, nullptr, nullptr, nullptr, 5));
        AddVarDef(MaterialVarDef(DVT_TEXTURE, "detail", nullptr, nullptr, nullptr, nullptr, nullptr, 7));
        for (uint i = 0; i < extra; ++i) {
            const std::string n = "extra" + std::to_string(i);
            AddVarDef(MaterialVarDef(DVT_FLOAT, CStr(n.c_str()).Static().cstr(), "1", nullptr, nullptr, nullptr));
        }
    }
    const char* GetName() const override { return m_pName; }
    bool TouchTextures(Material* m) override
    {
        ++touches;
        return MaterialClass::TouchTextures(m);
    }
    void OnMaterialDelete(Material*) override { ++deletes; }
    bool OnMaterialSet(Material*) override { return accept; }

    const char* m_pName;
    int touches = 0;
    int deletes = 0;
    bool accept = true;
};

struct TestTexture : Texture {
    explicit TestTexture(CStr name) : Texture(nullptr, name) {}
};

// A resource manager that makes a texture per request, failing for names
// that contain "missing".
class FakeResources : public ResourceManager {
public:
    struct Request {
        std::string name;
        uint flags;
        uint usage;
        int param;
    };
    std::vector<Request> requests;
    std::vector<Texture*> made;

    FakeResources() { SetCurrent(); }
    ~FakeResources() override
    {
        for (Texture* t : made)
            t->Release();
        if (g_pResources == this)
            g_pResources = nullptr;
    }
    Texture* CreateTextureFromFile(CStr name, uint flags, TextureUsage usage, int priority) override
    {
        requests.push_back({name.cstr(), flags, usage, priority});
        if (std::strstr(name.cstr(), "missing"))
            return nullptr;
        Texture* t = new TestTexture(name);
        t->AddRef(); // the one the caller gets; ours is released at the end
        made.push_back(t);
        return t;
    }
    void Update(uint64, uint) override {}
    void Flush(uint) override {}
    ImageLoader* GetImageLoader() override { return nullptr; }
    void RegisterResourceLoader(CStr, ResourceLoader*) override {}
    void UnregisterResourceLoader(ResourceLoader*) override {}
    uint SetTextureDetail(uint) override { return 0; }
    uint GetTextureDetail() override { return 0; }
    bool WaitForTextures(bool) override { return false; }
    bool AddTexture(TextureService*) override { return false; }
    bool RemoveTexture(TextureService*) override { return false; }
    Texture* LoadAnyTexture(CStr, uint, TextureUsage, int) override { return nullptr; }
    bool ReloadTexture(TextureService*) override { return false; }
    Texture* GetTexture(CStr) override { return nullptr; }
    Texture* CreatePlaceholderTexture(const char*, uint, TextureUsage) override { return nullptr; }
    const Array<VObjectResource*>& GetObjects() override { return m_Objects; }
    uint GetNumObjects() override { return 0; }
    VObjectResource* GetVObject(CStr, uint) override { return nullptr; }
    bool AddVObject(VObjectResource*) override { return false; }
    void RemoveVObject(VObjectResource*) override {}
    void DisposeVObject(VObjectResource*) override {}
    uint FlushCache() override { return 0; }
    void AddManagedResource(ResourceRef*) override {}
    void RemoveManagedResource(ResourceRef*) override {}
    uint FreeManagedMemory(uint) override { return 0; }
    void AddLoadResource(LoadResource*) override {}
    void CancelLoading(ResourceRef*) override {}
    uint GetNumLoadingResources() override { return 0; }
    uint GetNumRecentLoadingTextures() override { return 0; }
    uint GetNumLoadingObjects() override { return 0; }
    void Lock() override {}
    void Unlock() override {}
    void DisableLoad() override {}
    void EnableLoad() override {}
    void GetInfo(ResourceInfo&) override {}
    int GetFrame() const override { return 0; }
    void SetApplyEveryLoad(bool) override {}

private:
    Array<VObjectResource*> m_Objects;
};

// A string pool, a material system without a device and the log lines.
class MaterialTest : public ::testing::Test, protected PoolAndLog {
protected:
    void SetUp() override
    {
        Install(1 << 16);
        system = new IMaterialSystem(nullptr);
        cls = new TestClass(system);
    }
    void TearDown() override
    {
        delete cls;
        delete system;
        Remove();
    }
    Material* Make(const char* name = "materials/rock")
    {
        auto* m = new Material(system, name);
        EXPECT_TRUE(m->SetMaterialClass(cls));
        return m;
    }

    IMaterialSystem* system = nullptr;
    TestClass* cls = nullptr;
};

Variable Global(VType kind, void* address = nullptr, ushort flags = 0, ushort elements = 1)
{
    Variable v;
    v.kind = kind;
    v.flags = flags;
    v.elementCount = elements;
    if (address)
        v.value.SetPtr(address);
    return v;
}

TEST_F(MaterialTest, NewMaterialDefaultsAndNames)
{
    Material m(system, "materials/sub/rock");
    EXPECT_EQ(m.GetFlags(), 0x00070000u);
    EXPECT_EQ(m.GetPassMask(), 0xFFFF);
    EXPECT_EQ(m.GetMaxDistance(), 0x7FFFFFFF);
    EXPECT_EQ(m.GetSortType(), 0u);
    EXPECT_EQ(m.GetNumVariables(), 0u);
    EXPECT_FALSE(m.IsRenderable());
    EXPECT_STREQ(m.GetMaterialName(), "rock");
    EXPECT_STREQ(m.GetName(), "materials/sub/rock");
    EXPECT_TRUE(Pooled(m.GetName()));
    EXPECT_TRUE(m.IsCulling());
    // Accessors of a material without variables read empty slots.
    EXPECT_FALSE(m.IsVariableSet(0));
    EXPECT_EQ(m.SetScalar(0, 1.0f), nullptr);
}

// Names are found by their pooled text and by any copy of it; names that
// start like a declared one, or share nothing with any, are not; a copy of
// the class answers alike.
TEST_F(MaterialTest, ClassFindsDeclaredNamesOnly)
{
    class Names : public MaterialClass {
    public:
        explicit Names(MaterialSystem* s) : MaterialClass(s)
        {
            for (const char* name : {"scale", "scroll", "x", "sort"})
                AddVarDef(MaterialVarDef(DVT_FLOAT, name, "0", nullptr, nullptr, nullptr));
        }
        const char* GetName() const override { return "Names"; }
    };
    const Names names(system);
    Names copy(names);
    Names assigned(system);
    assigned = names;
    const struct {
        const char* name;
        uint index;
    } cases[] = {{"scale", 0},           {"scroll", 1},         {"x", 2},           {"sort", 3},
                 {"sc", 0xFFFFFFFFu},    {"scal", 0xFFFFFFFFu}, {"scales", 0xFFFFFFFFu},
                 {"s", 0xFFFFFFFFu},     {"y", 0xFFFFFFFFu},    {"xx", 0xFFFFFFFFu}, {"surfparm", 0xFFFFFFFFu},
                 {"Scale", 0xFFFFFFFFu}, {"", 0xFFFFFFFFu}};
    for (const auto& c : cases) {
        char text[16];
        std::snprintf(text, sizeof text, "%s", c.name);
        for (const MaterialClass* k : {static_cast<const MaterialClass*>(&names), static_cast<const MaterialClass*>(&copy),
                                       static_cast<const MaterialClass*>(&assigned)}) {
            EXPECT_EQ(k->GetVariableIndex(CStr(text)), c.index) << c.name;
            EXPECT_EQ(k->GetVariableIndex(CStr(c.name).Static()), c.index) << c.name;
        }
    }
    EXPECT_EQ(names.GetVariableIndex(CStr()), 0xFFFFFFFFu);
}

TEST_F(MaterialTest, ClassDefinitionsAndFallbacks)
{
    EXPECT_EQ(cls->GetNumVariables(), uint(V_NUM));
    EXPECT_EQ(cls->GetVariableIndex("scale"), 0u);
    EXPECT_EQ(cls->GetVariableIndex("tint"), 1u);
    EXPECT_EQ(cls->GetVariableIndex("diffuse"), 2u);
    EXPECT_EQ(cls->GetVariableIndex("Scale"), 0xFFFFFFFFu);
    EXPECT_EQ(cls->GetVariableIndex("nothing"), 0xFFFFFFFFu);
    EXPECT_EQ(cls->GetVariableDef(V_LIGHTMAP)->m_iUsage, 5u);
    EXPECT_EQ(cls->GetVariableDef(V_DIFFUSE)->m_iTextureParam, 12);
    EXPECT_EQ(cls->GetVariableDef(V_SCALE)->m_iIndex, 0u);
    EXPECT_STREQ(cls->GetVariableDef(V_SCALE)->m_Name, "scale");
    EXPECT_TRUE(Pooled(cls->GetVariableDef(V_SCALE)->m_Name));
    EXPECT_EQ(cls->GetVariableDef(99), nullptr);

    // A member reference while nothing is drawn: the fallback by kind.
    struct Case {
        VType kind;
        ushort flags;
    } cases[] = {{VT_INT, 0}, {VT_FLOAT, 0}, {VT_FLOAT, VF_INLINE}, {VT_VECTOR, 0}, {VT_STRING, 0}};
    for (const Case& c : cases) {
        Variable v = Global(c.kind, nullptr, c.flags);
        v.memberIndex = 3;
        const IVariable* iv = cls->GetVariable(&v);
        ASSERT_NE(iv, nullptr);
        if (c.kind == VT_INT || c.kind == VT_STRING)
            EXPECT_EQ(iv->i, -1);
        else if (c.kind == VT_FLOAT && !c.flags)
            EXPECT_FLOAT_EQ(iv->f, 1.0f);
        else if (c.kind == VT_FLOAT)
            EXPECT_FLOAT_EQ(static_cast<const float*>(iv->p)[3], 1.0f);
        else
            EXPECT_FLOAT_EQ(static_cast<const float*>(iv->p)[0], 0.0f);
    }
    // A global answers its own value, not a copy: what is written there
    // afterwards reads through the answer.
    Variable global = Global(VT_INT);
    global.value.i = 1234;
    const IVariable* own = cls->GetVariable(&global);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->i, 1234);
    global.value.i = 5678;
    EXPECT_EQ(own->i, 5678);

    // The base order of variants: by creation flags as unsigned numbers.
    Material* root = Make();
    Material* a = root->CreateClone(1);
    Material* b = root->CreateClone(2);
    EXPECT_EQ(cls->CompareMaterials(b, a), 1);
    EXPECT_EQ(cls->CompareMaterials(a, b), -1);
    EXPECT_EQ(cls->CompareMaterials(a, a), 0);
    a->Release();
    b->Release();
    root->Release();
}

TEST_F(MaterialTest, TextureLoadFlagsFollowTheKeywordTable)
{
    Material* m = Make();
    struct Case {
        uint keywords;
        const char* name;
        uint load;
        uint materialFlag;
    } cases[] = {
        {TKF_ALPHA | TKF_CLAMP | TKF_NOMIPMAP, "a", 0x30045, 0},
        {TKF_CUBE | TKF_ALPHA, "a", 0x445, 0},
        {TKF_CLAMPV, "a", 0x20000, 0},
        {TKF_CLAMPU, "a", 0x10000, 0},
        {TKF_NOFILTER | TKF_NORESIZE, "a", 0x42000, 0},
        {0, "$renderview", 0x80000, MF_NEEDRENDERVIEW},
        {0, "$rendertarget", 0x80000, MF_NEEDGUI},
        {0, "$nearestcube", 0x80000, MF_NEEDENVMAP},
        {0, "$current", 0, 0},
    };
    for (const Case& c : cases) {
        m->ClearFlags(MF_NEEDRENDERVIEW | MF_NEEDGUI | MF_NEEDENVMAP);
        const char* names[] = {c.name};
        MaterialVarTexture* t = m->SetTexture(V_DIFFUSE, names, 1, c.keywords);
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_EQ(t->loadFlags, c.load) << c.name << " " << c.keywords;
        EXPECT_EQ(m->GetFlags() & (MF_NEEDRENDERVIEW | MF_NEEDGUI | MF_NEEDENVMAP), c.materialFlag) << c.name;
    }
    // Names lose their extension and are pooled; usage comes from the definition.
    const char* names[] = {"textures/wall.old.dds", "textures/b.tga"};
    MaterialVarTexture* t = m->SetTexture(V_LIGHTMAP, names, 2, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->Entry(0)->name, "textures/wall.old");
    EXPECT_TRUE(Pooled(t->Entry(0)->name));
    EXPECT_STREQ(t->Entry(1)->name, "textures/b");
    EXPECT_EQ(t->usage, 5u);
    // A name over 255 characters is refused and the slot kept.
    const std::string longName(256, 'x');
    const char* tooLong[] = {longName.c_str()};
    EXPECT_EQ(m->SetTexture(V_LIGHTMAP, tooLong, 1, 0), nullptr);
    MaterialVarTexture* kept = m->GetTexture(V_LIGHTMAP);
    ASSERT_NE(kept, nullptr);
    EXPECT_STREQ(kept->Entry(0)->name, "textures/wall.old");
    EXPECT_STREQ(kept->Entry(1)->name, "textures/b");
    m->Release();
}

TEST_F(MaterialTest, SettersGettersAndThePackedBlock)
{
    Material* m = Make();
    EXPECT_EQ(m->GetNumVariables(), uint(V_NUM));
    m->SetScalar(V_SCALE, 0.25f);
    m->SetColor(V_TINT, FColor{0.1f, 0.2f, 0.3f, 0.4f});
    m->SetInteger(V_COUNT, 5);
    m->SetBoolean(V_FLAG, true);
    Matrix44 x;
    x.SetIdentity();
    x.m[3].x = 9.0f;
    m->SetMatrix(V_XFORM, x);
    m->SetString(V_LABEL, "label text");
    const char* names[] = {"t/a", "t/b", "t/c"};
    m->SetTexture(V_DIFFUSE, names, 3, TKF_CLAMP);
    EXPECT_FALSE(m->IsFlagSet(MF_PACKED));

    m->Finalize();
    EXPECT_TRUE(m->IsFlagSet(MF_PACKED));
    const uint block = m->GetBlockSize();
    EXPECT_GT(block, V_NUM * sizeof(void*));
    for (uint i : {uint(V_SCALE), uint(V_TINT), uint(V_COUNT), uint(V_FLAG), uint(V_XFORM), uint(V_LABEL),
                   uint(V_DIFFUSE)})
        EXPECT_TRUE(m->IsInBlock(m->GetVariable(i))) << i;
    EXPECT_TRUE(m->IsInBlock(m->GetTexture(V_DIFFUSE)->entries));
    EXPECT_FLOAT_EQ(m->GetScalar(V_SCALE), 0.25f);
    EXPECT_FLOAT_EQ(m->GetColor(V_TINT).b, 0.3f);
    EXPECT_EQ(m->GetInteger(V_COUNT), 5);
    EXPECT_TRUE(m->GetBoolean(V_FLAG));
    EXPECT_FLOAT_EQ(m->GetMatrix(V_XFORM).m[3].x, 9.0f);
    EXPECT_STREQ(m->GetString(V_LABEL), "label text");
    EXPECT_STREQ(m->GetTexture(V_DIFFUSE)->Entry(2)->name, "t/c");
    EXPECT_EQ(m->GetTexture(V_DIFFUSE)->loadFlags, 0x30000u);

    // A new record after packing lies outside the block and clears bit 30;
    // the next Finalize packs again, larger.
    EXPECT_NE(m->SetVector(V_OFFSET, Vector4(1, 2, 3, 4)), nullptr);
    EXPECT_FALSE(m->IsFlagSet(MF_PACKED));
    EXPECT_FALSE(m->IsInBlock(m->GetVariable(V_OFFSET)));
    // Overwriting a packed record keeps it in place.
    EXPECT_TRUE(m->IsInBlock(m->SetScalar(V_SCALE, 0.75f)));
    m->SetString(V_LABEL, "a longer label than before");
    m->Finalize();
    EXPECT_TRUE(m->IsFlagSet(MF_PACKED));
    EXPECT_GT(m->GetBlockSize(), block);
    EXPECT_FLOAT_EQ(m->GetVector(V_OFFSET).z, 3.0f);
    EXPECT_FLOAT_EQ(m->GetScalar(V_SCALE), 0.75f);
    EXPECT_STREQ(m->GetString(V_LABEL), "a longer label than before");

    // Unset and defaults.
    m->UnsetVariable(V_SCALE);
    EXPECT_FALSE(m->IsVariableSet(V_SCALE));
    EXPECT_FLOAT_EQ(m->GetScalarDef(V_SCALE, 3.0f), 3.0f);
    m->SetDefaultValue(V_SCALE);
    EXPECT_FLOAT_EQ(m->GetScalar(V_SCALE), 0.5f);
    m->SetDefaultValue(V_TINT);
    EXPECT_FLOAT_EQ(m->GetColor(V_TINT).r, 1.0f);
    m->SetDefaultValue(V_FLAG);
    EXPECT_TRUE(m->GetBoolean(V_FLAG));
    EXPECT_EQ(m->SetDefaultValue(V_XFORM), nullptr);
    m->Release(); // ASan checks that every record goes exactly once
}

TEST_F(MaterialTest, ScriptReferencesResolveByKind)
{
    Material* m = Make();
    float vec[3] = {0.5f, 0.25f, 0.125f};
    float arr[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

    Variable f = Global(VT_FLOAT);
    f.value.SetFloat(0.3f);
    m->SetVariable(V_TINT, DVT_COLOR, &f);
    FColor c = m->GetColor(V_TINT);
    EXPECT_FLOAT_EQ(c.r, 0.3f);
    EXPECT_FLOAT_EQ(c.a, 0.3f);

    Variable v = Global(VT_VECTOR, vec, 0, 3);
    m->SetVariable(V_TINT, DVT_COLOR, &v);
    c = m->GetColor(V_TINT);
    EXPECT_FLOAT_EQ(c.g, 0.25f);
    EXPECT_FLOAT_EQ(c.a, 1.0f);

    Variable i = Global(VT_INT);
    i.value.SetInt(static_cast<int>(0x80FF0000u));
    m->SetVariable(V_TINT, DVT_COLOR, &i);
    c = m->GetColor(V_TINT);
    EXPECT_FLOAT_EQ(c.r, 0.0f);
    EXPECT_FLOAT_EQ(c.g, 0.0f);
    EXPECT_FLOAT_EQ(c.b, 1.0f);
    EXPECT_NEAR(c.a, 0.502f, 0.0005f);

    Variable fa = Global(VT_FLOAT, arr, VF_INLINE, 16);
    m->SetVariable(V_TINT, DVT_COLOR, &fa);
    EXPECT_FLOAT_EQ(m->GetColor(V_TINT).a, 4.0f);
    m->SetVector(V_OFFSET, Vector4(9, 9, 9, 9));
    m->SetVariable(V_OFFSET, DVT_VECTOR, &v);
    EXPECT_FLOAT_EQ(m->GetVector(V_OFFSET).w, 1.0f);
    EXPECT_FLOAT_EQ(m->GetVector(V_OFFSET).x, 0.5f);
    m->SetMatrix(V_XFORM, Matrix44());
    // A matrix slot is only bound when it holds a record.
    EXPECT_NE(m->SetVariable(V_XFORM, DVT_MATRIX, &fa), nullptr);
    EXPECT_FLOAT_EQ(m->GetMatrix(V_XFORM).m[3].w, 16.0f);

    // A member reference that does not resolve reads the constant.
    Variable member = Global(VT_FLOAT);
    member.memberIndex = 2;
    m->SetScalar(V_SCALE, 0.125f);
    m->SetVariable(V_SCALE, DVT_FLOAT, &member);
    EXPECT_FLOAT_EQ(m->GetScalar(V_SCALE), 0.125f);
    EXPECT_TRUE(m->IsVariableFromScript(V_SCALE));
    Variable memberColor = Global(VT_INT);
    memberColor.memberIndex = 0;
    m->SetColor(V_TINT, FColor{0.5f, 0.5f, 0.5f, 0.5f});
    m->SetVariable(V_TINT, DVT_COLOR, &memberColor);
    EXPECT_FLOAT_EQ(m->GetColor(V_TINT).g, 0.5f);

    // Slot types without a record from SetVariable stay empty.
    EXPECT_EQ(m->SetVariable(V_LABEL, DVT_STRING, &f), nullptr);
    EXPECT_FALSE(m->IsVariableSet(V_LABEL));
    m->Release();
}

TEST_F(MaterialTest, AnimatedFramesAndFrameReferences)
{
    fake_world::FakeWorld world;
    world.worldTime = 1.6;
    Material* m = Make();
    const char* names[] = {"t/0", "t/1", "t/2"};
    MaterialVarTexture* t = m->SetTexture(V_DIFFUSE, names, 3, 0);
    t->rate = 200;
    const MaterialHost* host = &world;
    EXPECT_STREQ(m->GetTextureMap(V_DIFFUSE, host, nullptr)->name, "t/0");
    world.worldTime = 2.0; // 4 mod 3
    EXPECT_STREQ(m->GetTextureMap(V_DIFFUSE, host, nullptr)->name, "t/1");
    EXPECT_STREQ(m->GetTextureMap(V_DIFFUSE, nullptr, nullptr)->name, "t/0");
    // A frame reference: -1 clamps to the last entry, 1 picks the second.
    Variable frame = Global(VT_INT);
    frame.value.SetInt(-1);
    t->ref = &frame;
    EXPECT_STREQ(m->GetTextureMap(V_DIFFUSE, host, nullptr)->name, "t/2");
    frame.value.SetInt(1);
    EXPECT_STREQ(m->GetTextureMap(V_DIFFUSE, host, nullptr)->name, "t/1");
    // An unresolved member reference counts as -1.
    frame.memberIndex = 4;
    EXPECT_STREQ(m->GetTextureMap(V_DIFFUSE, host, nullptr)->name, "t/2");
    EXPECT_EQ(m->GetTextureMap(V_LIGHTMAP, host, nullptr), nullptr);
    m->Release();
}

TEST_F(MaterialTest, LoadUnloadAndTouch)
{
    FakeResources resources;
    Material* m = Make("materials/wall");
    const char* names[] = {"textures/a.dds", "textures/missing"};
    m->SetTexture(V_DIFFUSE, names, 2, TKF_ALPHA);
    const char* light[] = {"textures/l"};
    m->SetTexture(V_LIGHTMAP, light, 1, 0);
    const char* detail[] = {"textures/d"};
    m->SetTexture(V_DETAIL, detail, 1, 0);
    const char* special[] = {"$renderview"};
    Material* other = Make("materials/view");
    other->SetTexture(V_DIFFUSE, special, 1, 0);
    m->Finalize();

    EXPECT_EQ(m->Load(), 1);
    ASSERT_EQ(resources.requests.size(), 4u);
    EXPECT_EQ(resources.requests[0].name, "textures/a");
    EXPECT_EQ(resources.requests[0].flags, 5u);
    EXPECT_EQ(resources.requests[0].param, 12);
    EXPECT_EQ(resources.requests[1].name, "textures/missing");
    EXPECT_EQ(resources.requests[2].name, "textures/default");
    EXPECT_EQ(resources.requests[2].flags, 5u);
    EXPECT_EQ(resources.requests[3].name, "textures/l"); // usage 5: load flag 0x400
    EXPECT_EQ(resources.requests[3].flags, 0x400u);
    ASSERT_EQ(log.size(), 1u); // usage 7 waits for the creation flag
    EXPECT_EQ(log[0], "4:Can't load 'diffuse' 'textures/missing', in material 'materials/wall'");
    EXPECT_EQ(m->Load(), 2);
    EXPECT_EQ(resources.requests.size(), 4u);
    EXPECT_EQ(other->Load(), 1);
    EXPECT_EQ(resources.requests.size(), 4u); // special names never load

    // Touch asks the class once per frame.
    EXPECT_TRUE(m->Touch(0.0f));
    EXPECT_TRUE(m->Touch(0.0f));
    EXPECT_EQ(cls->touches, 1);
    system->BeginFrame(Matrix43(true), 0);
    EXPECT_TRUE(m->Touch(0.0f));
    EXPECT_EQ(cls->touches, 2);

    for (Texture* t : resources.made)
        EXPECT_EQ(t->RefCount(), 2) << t->GetName();
    EXPECT_EQ(m->Unload(), 1);
    EXPECT_EQ(m->Unload(), 0);
    for (Texture* t : resources.made)
        EXPECT_EQ(t->RefCount(), 1) << t->GetName();
    other->Unload();
    other->Release();

    // Destroying a loaded material, or unsetting a loaded variable, gives
    // the textures back too.
    m->Load();
    m->UnsetVariable(V_LIGHTMAP);
    m->Release();
    for (Texture* t : resources.made)
        EXPECT_EQ(t->RefCount(), 1) << t->GetName();

    // So does a class change that drops the records, and replacing a loaded
    // texture variable.
    Material* changed = Make("materials/changed");
    changed->SetTexture(V_DIFFUSE, light, 1, 0);
    changed->SetTexture(V_LIGHTMAP, light, 1, 0);
    changed->Load();
    changed->SetTexture(V_LIGHTMAP, names, 1, 0);
    TestClass wide(system, 1, "Wide");
    changed->SetMaterialClass(&wide);
    for (Texture* t : resources.made)
        EXPECT_EQ(t->RefCount(), 1) << t->GetName();
    changed->Unload();
    changed->Release();

    // With the creation flag, usage 7 loads.
    IMaterialSystem flagged(nullptr, true);
    Material* d = new Material(&flagged, "materials/d");
    TestClass c2(&flagged);
    d->SetMaterialClass(&c2);
    d->SetTexture(V_DETAIL, detail, 1, 0);
    const size_t before = resources.requests.size();
    d->Load();
    EXPECT_EQ(resources.requests.size(), before + 1);
    d->Release();
    system->SetCurrent();
}

TEST_F(MaterialTest, SetTextureWithATextureKeepsCountsBalanced)
{
    FakeResources resources;
    Material* m = Make();
    Texture* a = resources.CreateTextureFromFile("x/a", 0, 0, 0);
    Texture* b = resources.CreateTextureFromFile("", 0, 0, 0);
    MaterialVarTexture* r = m->SetTexture(V_DIFFUSE, a); // takes our reference
    EXPECT_EQ(r->count, 1);
    EXPECT_EQ(r->Entry(0)->name, nullptr);
    const char* names[] = {"x/named"};
    m->SetTexture(V_LIGHTMAP, names, 1, 0);
    m->SetTexture(V_LIGHTMAP, b); // nameless: the entry's name goes
    EXPECT_EQ(m->GetTexture(V_LIGHTMAP)->Entry(0)->name, nullptr);
    a->AddRef();
    m->SetTexture(V_DIFFUSE, a); // the same texture: no second reference kept
    EXPECT_EQ(a->RefCount(), 2);
    m->Release();
    EXPECT_EQ(a->RefCount(), 1);
    EXPECT_EQ(b->RefCount(), 1);
}

TEST_F(MaterialTest, CompareCopyAndLerp)
{
    Material* a = Make("a");
    Material* b = Make("b");
    a->SetScalar(V_SCALE, 1.0f);
    EXPECT_EQ(a->CompareVariable(b, V_SCALE), 1);
    EXPECT_EQ(b->CompareVariable(a, V_SCALE), -1);
    b->SetScalar(V_SCALE, 2.0f);
    EXPECT_EQ(a->CompareVariable(b, V_SCALE), -1);
    a->SetInteger(V_COUNT, 5);
    b->SetInteger(V_COUNT, 2);
    EXPECT_EQ(a->CompareVariable(b, V_COUNT), 3);
    EXPECT_EQ(a->CompareVariable(b, V_XFORM), 0);
    const char* n1[] = {"T/Same"};
    const char* n2[] = {"t/same"};
    a->SetTexture(V_DIFFUSE, n1, 1, 0);
    b->SetTexture(V_DIFFUSE, n2, 1, 0);
    EXPECT_EQ(a->CompareVariable(b, V_DIFFUSE), 0);

    a->SetBoolean(V_FLAG, true);
    b->SetBoolean(V_FLAG, false);
    a->SetInteger(V_COUNT, 1);
    b->SetInteger(V_COUNT, 2);
    a->SetColor(V_TINT, FColor{0, 0, 0, 0});
    b->SetColor(V_TINT, FColor{1, 1, 1, 1});
    Material* dst = Make("dst");
    a->LerpVariables(dst, b, 0.5f);
    EXPECT_TRUE(dst->GetBoolean(V_FLAG));
    EXPECT_FLOAT_EQ(dst->GetScalar(V_SCALE), 1.5f);
    EXPECT_FLOAT_EQ(dst->GetColor(V_TINT).g, 0.5f);
    a->LerpVariables(dst, b, 0.51f);
    EXPECT_FALSE(dst->GetBoolean(V_FLAG));
    a->LerpVariables(dst, b, 0.9f);
    EXPECT_EQ(dst->GetInteger(V_COUNT), 1);

    Matrix44 keep;
    keep.SetIdentity();
    keep.m[0].y = 5.0f;
    dst->SetMatrix(V_XFORM, keep);
    Matrix44 other;
    other.SetIdentity();
    a->SetMatrix(V_XFORM, other);
    a->SetTexture(V_LIGHTMAP, n1, 1, TKF_CLAMPU);
    a->CopyVariables(dst);
    EXPECT_FLOAT_EQ(dst->GetMatrix(V_XFORM).m[0].y, 5.0f);
    EXPECT_EQ(dst->GetInteger(V_COUNT), 1);
    EXPECT_EQ(dst->GetTexture(V_LIGHTMAP)->loadFlags, 0x10000u);
    EXPECT_STREQ(dst->GetTexture(V_LIGHTMAP)->Entry(0)->name, a->GetTexture(V_LIGHTMAP)->Entry(0)->name);
    EXPECT_TRUE(Pooled(dst->GetTexture(V_LIGHTMAP)->Entry(0)->name));
    a->Release();
    b->Release();
    dst->Release();
}

TEST_F(MaterialTest, ClonesShareTheRootsTable)
{
    Material* root = Make();
    root->SetScalar(V_SCALE, 0.25f);
    root->Finalize();
    Material* clone = root->CreateClone(4);
    EXPECT_EQ(root->RefCount(), 2);
    EXPECT_TRUE(clone->IsClone());
    EXPECT_EQ(clone->GetCreationFlags(), 4u);
    EXPECT_EQ(ClassName(clone->GetMaterialClass()), ClassName(cls));
    EXPECT_FLOAT_EQ(clone->GetScalar(V_SCALE), 0.25f);
    EXPECT_EQ(MaterialKey(root->GetNextClone()), MaterialKey(clone));
    EXPECT_TRUE(SameCounted(root->GetNextClone(), clone));

    // A class with more variables on the clone: no table of its own, the
    // extra variables read as unset.
    TestClass wide(system, 3, "Wide");
    EXPECT_TRUE(clone->SetMaterialClass(&wide));
    ASSERT_NE(clone->GetVariable(0), nullptr);
    root->SetScalar(V_SCALE, 0.375f); // written in the root's table, read through the clone
    EXPECT_FLOAT_EQ(clone->GetScalar(V_SCALE), 0.375f);
    root->SetScalar(V_SCALE, 0.25f);
    EXPECT_EQ(clone->GetNumVariables(), uint(V_NUM));
    EXPECT_FALSE(clone->IsVariableSet(V_NUM + 1));
    EXPECT_EQ(clone->SetScalar(V_NUM + 1, 1.0f), nullptr);
    EXPECT_FLOAT_EQ(clone->GetScalarDef(V_NUM + 1, 8.0f), 8.0f);
    // Changing the clone's class neither frees nor replaces the root's table.
    EXPECT_TRUE(clone->ChangeMaterialClass(cls));
    EXPECT_FLOAT_EQ(root->GetScalar(V_SCALE), 0.25f);

    // Finalize on the root copies its state to the clones.
    root->SetSortBias(-3);
    root->SetScalar(V_COUNT, 0); // a new record: table repacked
    root->Finalize();
    EXPECT_EQ(clone->GetSortBias(), -3);
    ASSERT_NE(clone->GetVariable(V_SCALE), nullptr);
    root->SetScalar(V_SCALE, 0.625f); // the clone reads the repacked table
    EXPECT_FLOAT_EQ(clone->GetScalar(V_SCALE), 0.625f);
    EXPECT_TRUE(root->IsInBlock(clone->GetVariable(V_COUNT)));

    // Touch keeps the answer on the whole chain.
    clone->ClearFlags(MF_TEXTURESREADY);
    EXPECT_TRUE(root->Touch(0.0f));
    EXPECT_TRUE(clone->IsFlagSet(MF_TEXTURESREADY));
    EXPECT_TRUE(clone->Touch(0.0f));
    EXPECT_EQ(cls->touches, 1);
    system->BeginFrame(Matrix43(true), 0);
    EXPECT_TRUE(clone->Touch(0.0f));
    EXPECT_EQ(cls->touches, 2);

    clone->Release();
    EXPECT_EQ(root->RefCount(), 1);
    EXPECT_EQ(root->GetNextClone(), nullptr);
    root->Release();
    EXPECT_GE(cls->deletes, 2);
}

TEST_F(MaterialTest, ClassChanges)
{
    Material m(system, "m");
    EXPECT_TRUE(m.SetMaterialClass(nullptr));
    EXPECT_TRUE(m.SetMaterialClass(cls));
    m.SetScalar(V_SCALE, 2.0f);
    // The same number of variables keeps the records.
    TestClass same(system, 0, "Same");
    EXPECT_TRUE(m.SetMaterialClass(&same));
    EXPECT_FLOAT_EQ(m.GetScalar(V_SCALE), 2.0f);
    // Another number reallocates.
    TestClass wide(system, 2, "Wide");
    EXPECT_TRUE(m.SetMaterialClass(&wide));
    EXPECT_EQ(m.GetNumVariables(), uint(V_NUM) + 2);
    EXPECT_FALSE(m.IsVariableSet(V_SCALE));
    m.SetScalar(V_SCALE, 3.0f);
    // A refusing class: false, with the class set.
    TestClass refusing(system, 0, "No");
    refusing.accept = false;
    EXPECT_FALSE(m.SetMaterialClass(&refusing));
    EXPECT_EQ(ClassName(m.GetMaterialClass()), "No");
    EXPECT_FALSE(m.ChangeMaterialClass(&refusing));
    EXPECT_EQ(m.GetNumVariables(), 0u);
    EXPECT_TRUE(m.ChangeMaterialClass(cls));
    EXPECT_EQ(m.GetNumVariables(), uint(V_NUM));
    EXPECT_FALSE(m.IsVariableSet(V_SCALE));
}

TEST_F(MaterialTest, FinalizeSortRules)
{
    struct Case {
        uint flags;
        uint sort;
        uint expected;
    } cases[] = {{MF_SORTNOTOPAQUE, 0, 1}, {MF_SORTNOTOPAQUE, 4, 4}, {MF_MIRROR, 4, 5}, {0, 0, 0}};
    for (const Case& c : cases) {
        Material* m = Make();
        m->SetFlags(c.flags);
        m->SetSortType(c.sort);
        m->Finalize();
        EXPECT_EQ(m->GetSortType(), c.expected) << c.flags;
        m->Release();
    }
    // Bit 21 goes once a variable is bound to an instance member.
    Material* m = Make();
    m->SetFlags(MF_INSTANCED);
    Variable global = Global(VT_FLOAT);
    m->SetVariable(V_SCALE, DVT_FLOAT, &global);
    m->Finalize();
    EXPECT_TRUE(m->IsFlagSet(MF_INSTANCED));
    Variable member = Global(VT_FLOAT);
    member.memberIndex = 0;
    m->SetVariable(V_SCALE, DVT_FLOAT, &member);
    m->Finalize();
    EXPECT_FALSE(m->IsFlagSet(MF_INSTANCED));
    m->Release();
}

// Special textures on a device: the (0, 0, 0, 0) colour texture stands in
// when there is no target or no context.
TEST(MaterialSpecialTextures, FallBackToTheClearColourTexture)
{
    StaticBuffer* saved = g_pStatic;
    StaticBuffer* pool = CreateStaticBuffer(1 << 16, SBF_THREADSAFE);
    g_pStatic = pool;
    IRenderer* renderer = render_fixture::NewRenderer();
    ASSERT_NE(renderer, nullptr);
    {
        IMaterialSystem system(renderer);
        TestClass cls(&system);
        Material m(&system, "m");
        m.SetMaterialClass(&cls);
        const char* target[] = {"$rendertarget"};
        const char* view[] = {"$renderview"};
        m.SetTexture(V_DIFFUSE, target, 1, 0);
        m.SetTexture(V_LIGHTMAP, view, 1, 0);
        Texture* clear = system.GetColorTexture(FColor{0, 0, 0, 0}, 0);
        ASSERT_NE(clear, nullptr);
        EXPECT_TRUE(SameCounted(m.GetTextureMap(V_DIFFUSE, nullptr, nullptr)->texture, clear));
        EXPECT_TRUE(SameCounted(m.GetTextureMap(V_LIGHTMAP, nullptr, nullptr)->texture, clear));

        // Address states: usage 5 takes the renderer's state 3; clamp V only
        // entry 2 of the class's states.
        MaterialClass::SetAddressMode(0, &m, V_LIGHTMAP);
        EXPECT_EQ(renderer->GetSamplerAddressState(0), 3u);
        const char* plain[] = {"t/p"};
        m.SetTexture(V_DIFFUSE, plain, 1, TKF_CLAMPV);
        MaterialClass::SetAddressMode(1, &m, V_DIFFUSE);
        EXPECT_EQ(renderer->GetSamplerAddressState(1), MaterialClass::m_AddressStates[2]);
        EXPECT_EQ(renderer->GetSamplerAddressStateDef(MaterialClass::m_AddressStates[2]).m_iWord, 0x310u);
        m.SetTexture(V_DIFFUSE, plain, 1, TKF_CLAMP);
        MaterialClass::SetAddressMode(1, &m, V_DIFFUSE);
        EXPECT_EQ(renderer->GetSamplerAddressState(1), MaterialClass::m_AddressStates[3]);

        // Filters: "nofilter" takes slot 0 whatever the usage.
        for (uint slot = 0; slot < IMaterialSystem::NUM_FILTER_SLOTS; ++slot)
            system.SetFilterWord(slot, 0x100 + slot);
        MaterialClass::SetFilterMode(2, 0);
        EXPECT_EQ(renderer->GetSamplerFilterState(2), 0x101u);
        m.SetTexture(V_DIFFUSE, plain, 1, TKF_NOFILTER);
        MaterialClass::SetFilterMode(2, &m, V_DIFFUSE);
        EXPECT_EQ(renderer->GetSamplerFilterState(2), 0x100u);
        MaterialClass::SetFilterMode(2, &m, V_LIGHTMAP);
        EXPECT_EQ(renderer->GetSamplerFilterState(2), 0x103u);

        // The device hears of a sampler's state only when it changes.
        plat::gfx9::Device* device = renderer->GetDXDevice();
        const uint64_t sent = device->GetCallCount(plat::gfx9::Call::SetSamplerState);
        MaterialClass::SetFilterMode(2, &m, V_LIGHTMAP);
        MaterialClass::SetAddressMode(0, &m, V_LIGHTMAP);
        EXPECT_EQ(device->GetCallCount(plat::gfx9::Call::SetSamplerState), sent);
        MaterialClass::SetFilterMode(2, &m, V_DIFFUSE);
        EXPECT_EQ(device->GetCallCount(plat::gfx9::Call::SetSamplerState), sent + 4);

        // Three instances: stream 0 runs at 0x40000003 before the indexed draw.
        IMesh mesh = {};
        mesh.primitiveType = 4;
        mesh.primitiveCount = 1;
        mesh.vertexCount = 3;
        system.DrawIndexedInstancedMesh(&mesh, 3, false);
        EXPECT_EQ(device->PeekStream(0).frequency, 0x40000003u);
    }
    renderer->Release();
    g_pStatic = saved;
    delete pool;
}

} // namespace
