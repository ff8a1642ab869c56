// The material registry: names in any letter case, references, variants
// (clones) per creation flags, the ordering the frame runs, and shutdown
// with the leak report; one test drives the registry from a second thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialclass.h"
#include "materials/qlr_materialsystem.h"
#include "material_identity.h"
#include "pool_log_fixture.h"

using namespace qlr;
using material_identity::ClassName;
using material_identity::MaterialKey;

namespace {

// A class that accepts the creation flags in its mask.
class FlagClass : public MaterialClass {
public:
    FlagClass(MaterialSystem* system, const char* name, uint mask, uint variables, bool abstract = false,
              const char* type = nullptr)
        : MaterialClass(system), m_pName(name), m_iMask(mask), m_bAbstract(abstract), m_pType(type)
    {
        for (uint i = 0; i < variables; ++i) {
            const std::string n = "v" + std::to_string(i);
            AddVarDef(MaterialVarDef(DVT_FLOAT, CStr(n.c_str()).Static().cstr(), "1", nullptr, nullptr, nullptr));
        }
    }
    const char* GetName() const override { return m_pName; }
    bool IsAbstract() const override { return m_bAbstract; }
    // Its own name and the name of its base type.
    bool HasType(CStr type) const override
    {
        return std::strcmp(type.cstr(), m_pName) == 0 || (m_pType && std::strcmp(type.cstr(), m_pType) == 0);
    }
    bool IsCompatible(const MaterialDescription& d) override { return (d.creationFlags & ~m_iMask) == 0; }

private:
    const char* m_pName;
    uint m_iMask;
    bool m_bAbstract;
    const char* m_pType;
};

class ManagerTest : public ::testing::Test, protected PoolAndLog {
protected:
    void SetUp() override
    {
        Install(1 << 18);
        system = new IMaterialSystem(nullptr);
    }
    void TearDown() override
    {
        delete system;
        Remove();
    }

    IMaterialSystem* system = nullptr;
};

TEST_F(ManagerTest, NamesReferencesAndClasses)
{
    Material* m = system->GetMaterial("Materials/Rock");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->RefCount(), 1); // the registry's
    EXPECT_FALSE(m->IsRenderable());
    // Another spelling hands back the registered one: no second record,
    // and its reference count grew.
    EXPECT_EQ(MaterialKey(system->GetMaterial("materials/ROCK")), MaterialKey(m));
    EXPECT_EQ(system->GetNumMaterials(), 1u);
    EXPECT_EQ(m->RefCount(), 2);
    EXPECT_TRUE(system->HasMaterial("MATERIALS/rock"));
    EXPECT_FALSE(system->HasMaterial("materials/sand"));
    EXPECT_EQ(system->FindMaterial("materials/sand"), nullptr);
    Material* found = system->FindMaterial("materials/rock");
    EXPECT_EQ(MaterialKey(found), MaterialKey(m));
    EXPECT_EQ(system->GetNumMaterials(), 1u);
    EXPECT_EQ(m->RefCount(), 3);
    found->Release();
    m->Release();
    EXPECT_EQ(system->GetNumMaterials(), 1u);

    // A class that refuses in OnInit is not registered.
    struct Refusing : FlagClass {
        using FlagClass::FlagClass;
        int OnInit(TiXmlElement*) override { return 1; }
    } refusing(system, "Refusing", 0, 0);
    EXPECT_FALSE(system->RegisterMaterialClass(&refusing));
    EXPECT_EQ(system->FindMaterialClass("Refusing"), nullptr);
    auto* typed = new FlagClass(system, "Typed", 0xF, 1, false, "Shader");
    auto* other = new FlagClass(system, "Other", 0xFF, 1);
    EXPECT_TRUE(system->RegisterMaterialClass(other));
    EXPECT_TRUE(system->RegisterMaterialClass(typed));
    // A shader reload reaches every registered class.
    struct Reloading : FlagClass {
        using FlagClass::FlagClass;
        void OnReloadShaders() override { ++reloads; }
        int reloads = 0;
    };
    auto* reloading = new Reloading(system, "Reloading", 0, 0);
    system->RegisterMaterialClass(reloading);
    system->OnEvent(ReloadShadersEvent());
    system->OnEvent(Event());
    EXPECT_EQ(reloading->reloads, 1);
    MaterialDescription d{nullptr, 0x10};
    EXPECT_EQ(ClassName(system->FindCompatibleClass(&d, nullptr)), "Other");
    EXPECT_EQ(system->FindCompatibleClass(&d, "Shader"), nullptr);
    d.creationFlags = 1;
    EXPECT_EQ(ClassName(system->FindCompatibleClass(&d, "Shader")), "Typed");
    EXPECT_EQ(ClassName(system->FindCompatibleClass(&d, nullptr)), "Other");
}

TEST_F(ManagerTest, VariantsPerCreationFlags)
{
    auto* base = new FlagClass(system, "Base", 0, 2);
    auto* wide = new FlagClass(system, "Wide", 0xF, 4, false, "Base");
    system->RegisterMaterialClass(base);
    system->RegisterMaterialClass(wide);

    // An empty material serves every variant.
    Material* empty = system->GetMaterial("empty");
    Material* same = system->FindMaterialClone("EMPTY", 3);
    EXPECT_EQ(MaterialKey(same), MaterialKey(empty)); // the root itself, not a variant of flags 3
    EXPECT_EQ(empty->RefCount(), 2);
    EXPECT_EQ(empty->GetNextClone(), nullptr);
    same->Release();
    EXPECT_EQ(system->FindMaterialClone("nothing", 3), nullptr);

    Material* root = system->GetMaterial("wall");
    root->SetMaterialClass(base);
    root->SetScalar(0, 0.5f);
    root->Finalize();
    Material* a = system->FindMaterialClone("wall", 2);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(ClassName(a->GetMaterialClass()), "Wide");
    EXPECT_EQ(a->GetCreationFlags(), 2u);
    EXPECT_EQ(a->RefCount(), 1); // the caller's only reference
    EXPECT_EQ(MaterialKey(system->FindMaterialClone("WALL", 2)), MaterialKey(a));
    EXPECT_EQ(a->RefCount(), 2);
    Material* b = system->FindMaterialClone("wall", 4);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(MaterialKey(b), "wall@4"); // a variant of its own
    EXPECT_EQ(a->RefCount(), 2);
    EXPECT_EQ(MaterialKey(b->GetCloneSource()), MaterialKey(root));
    EXPECT_EQ(MaterialKey(root->GetNextClone()), "wall@4");
    EXPECT_EQ(MaterialKey(b->GetNextClone()), "wall@2");
    EXPECT_EQ(b->GetNextClone()->GetNextClone(), nullptr);
    // No class takes flags 0x100.
    EXPECT_EQ(system->FindMaterialClone("wall", 0x100), nullptr);
    // The variant's class declares four variables; the root's table has two.
    EXPECT_FLOAT_EQ(a->GetScalar(0), 0.5f);
    EXPECT_FALSE(a->IsVariableSet(3));
    EXPECT_FLOAT_EQ(a->GetScalarDef(3, 2.0f), 2.0f);
    a->Release();
    a->Release();
    b->Release();
    EXPECT_EQ(root->RefCount(), 1);
    EXPECT_EQ(root->GetNextClone(), nullptr);
}

TEST_F(ManagerTest, OrderingRunsOncePerFrameAfterCreation)
{
    auto* first = new FlagClass(system, "First", 0xF, 1);
    auto* second = new FlagClass(system, "Second", 0xF, 1);
    auto* abstract = new FlagClass(system, "Abstract", 0xF, 1, true);
    system->RegisterMaterialClass(first);
    system->RegisterMaterialClass(second);
    system->RegisterMaterialClass(abstract);
    struct Spec {
        const char* name;
        MaterialClass* cls;
    } specs[] = {{"d", first}, {"b", second}, {"a", first}, {"c", abstract}, {"e", nullptr}, {"f", second}};
    std::vector<Material*> m;
    for (const Spec& s : specs) {
        m.push_back(system->GetMaterial(s.name));
        m.back()->SetMaterialClass(s.cls);
    }
    Material* clone = system->FindMaterialClone("a", 2);
    ASSERT_NE(clone, nullptr);
    const uint version = system->GetSortVersion();
    system->BeginFrame(Matrix43(true), 0);
    EXPECT_EQ(system->GetSortVersion(), version + 1);
    EXPECT_EQ(m[3]->GetSortID(), 0u); // abstract
    EXPECT_EQ(m[4]->GetSortID(), 0u); // no class
    // One run per class; inside a run by creation flags, then name.
    const bool firstRunFirst = std::less<const MaterialClass*>()(first, second);
    const uint firstBase = firstRunFirst ? 0 : 2;
    const uint secondBase = firstRunFirst ? 3 : 0;
    EXPECT_EQ(m[2]->GetSortID(), firstBase + 1); // a (flags 0)
    EXPECT_EQ(m[0]->GetSortID(), firstBase + 2); // d (flags 0)
    EXPECT_EQ(clone->GetSortID(), firstBase + 3); // a (flags 2)
    EXPECT_EQ(m[1]->GetSortID(), secondBase + 1); // b
    EXPECT_EQ(m[5]->GetSortID(), secondBase + 2); // f
    system->BeginFrame(Matrix43(true), 0);
    EXPECT_EQ(system->GetSortVersion(), version + 1);
    clone->Release();
}

TEST_F(ManagerTest, ShutdownReportsAndDestroysLeaks)
{
    auto* cls = new FlagClass(system, "Base", 0xF, 2);
    system->RegisterMaterialClass(cls);
    Material* held = system->GetMaterial("held");
    system->GetMaterial("held"); // a second reference nobody gives back
    held->SetMaterialClass(cls);
    held->SetScalar(1, 3.0f);
    held->Finalize();
    Material* clone = system->FindMaterialClone("held", 5); // leaked with its root
    ASSERT_NE(clone, nullptr);
    clone->SetScalar(0, 1.0f); // a record of the shared table outside the block
    system->GetMaterial("released"); // only the registry's reference: no leak
    delete system;
    system = nullptr;
    EXPECT_EQ(log, (std::vector<std::string>{"4:==== Material leaks ====", "4:held(0)   2", "4:   held(5)   1"}));
    system = new IMaterialSystem(nullptr);
}

TEST_F(ManagerTest, ShutdownWithOneMaterialHeldTwice)
{
    Material* m = system->GetMaterial("twice");
    m->AddRef();
    delete system;
    system = nullptr;
    EXPECT_EQ(log, (std::vector<std::string>{"4:==== Material leaks ====", "4:twice(0)   1"}));
    system = new IMaterialSystem(nullptr);
}

TEST_F(ManagerTest, LookupsFromASecondThreadKeepCountsBalanced)
{
    auto* cls = new FlagClass(system, "Base", 0xF, 1);
    system->RegisterMaterialClass(cls);
    Material* shared = system->GetMaterial("shared");
    shared->SetMaterialClass(cls);
    shared->Finalize();
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        uint round = 0;
        while (!stop.load()) {
            const std::string name = "m" + std::to_string(round++ % 64);
            if (Material* m = system->FindMaterial(CStr(name.c_str())))
                m->Release();
            if (Material* c = system->FindMaterialClone("shared", 1 + round % 3))
                c->Release();
        }
    });
    std::vector<Material*> made;
    for (uint i = 0; i < 400; ++i) {
        const std::string name = "m" + std::to_string(i % 64);
        made.push_back(system->GetMaterial(CStr(name.c_str())));
    }
    stop = true;
    reader.join();
    for (uint i = 64; i < made.size(); ++i)
        made[i]->Release(); // the references GetMaterial added to existing ones
    for (uint i = 0; i < 64; ++i)
        EXPECT_EQ(made[i]->RefCount(), 1) << i;
    EXPECT_EQ(shared->RefCount(), 1);
    EXPECT_EQ(system->GetNumMaterials(), 65u);
    delete system;
    system = nullptr;
    EXPECT_TRUE(log.empty());
    system = new IMaterialSystem(nullptr);
}

} // namespace
