// The visual-object natives through scripts: box models made and given
// back, objects of the resource manager looked up, selected and released
// with their handles checked, render views, and the methods of the root
// entity class.
#include <cmath>
#include <limits>

#include "scriptapi_fixture.h"
#include "support/identity.h"
#include "resources/qlr_resourcemanager.h"
#include "resources/qlr_vobject.h"
#include "world/qlr_brush.h"
#include "world/qlr_entity.h"

using namespace qlr;
using namespace qlr_test;

namespace {

const char* kDecls =
    "vobject h; vobject none; vobject bogus; int inst; int inst2;\n"
    "class _entity\n{\n"
    " proto native vector VectorToParent(vector v);\n"
    " proto native vector CoordToParent(vector v);\n"
    " proto native vector CoordToLocal(vector v);\n"
    " proto native _entity GetParent();\n"
    " proto native _entity GetChildren();\n"
    " proto native int SetObject(vobject object, string name);\n"
    " proto native vobject GetVObject();\n"
    "}\n"
    "class Crate extends _entity\n{\n}\n"
    "proto native void CreateModel(_entity e, vector mins, vector maxs);\n"
    "proto native void RemoveModel(_entity e);\n"
    "proto native vobject GetObject(string name);\n"
    "proto native void ReleaseObject(vobject object, int flag);\n"
    "proto native int SelectObject(_entity e, vobject object);\n"
    "proto native void SetRenderView(_entity e, int camera, int target);\n"
    "proto native int AddChild(_entity parent, _entity child, int pivot);\n"
    "_entity e; _entity f; _entity got; vector v; vector w; vector lv; vector bad;\n";

class ObjectNativesTest : public ScriptAPITest {
protected:
    void SetUp() override
    {
        ScriptAPITest::SetUp();
        world = new PlainWorld();
        world->SetCurrent();
        manager = new IResourceManager();
        manager->SetCurrent();
        mesh = new VObject();
        mesh->SetName("models/box.xob");
        ASSERT_TRUE(manager->AddVObject(mesh));
    }
    void TearDown() override
    {
        world->UnloadEntities();
        world->Release();
        delete manager;
        g_pResources = nullptr;
        ScriptAPITest::TearDown();
    }
    bool LoadMain(const std::string& body, const std::string& functions = "")
    {
        errors.reports.clear();
        if (!Load(std::string(kDecls) + functions + "void main()\n{\n" + body + "\n}\n"))
            return false;
        e = static_cast<Entity*>(context->New("Crate", true, nullptr));
        f = static_cast<Entity*>(context->New("Crate", true, nullptr));
        if (!e || !f)
            return false;
        Global("e")->value.SetPtr(static_cast<Instance*>(e));
        Global("f")->value.SetPtr(static_cast<Instance*>(f));
        return true;
    }
    // Runs one function with the error record cleared.
    void RunOnly(const char* function)
    {
        errors.reports.clear();
        Run(function);
    }

    PlainWorld* world = nullptr;
    IResourceManager* manager = nullptr;
    VObject* mesh = nullptr;
    Entity* e = nullptr;
    Entity* f = nullptr;
};

TEST_F(ObjectNativesTest, BoxModelsAreMadeOnlyFromAProperBoxAndGivenBack)
{
    ASSERT_TRUE(LoadMain("CreateModel(e, \"0 0 0\", \"1 2 3\");",
                         "void Upside()\n{\n CreateModel(e, \"0 5 0\", \"1 2 3\");\n}\n"
                         "void NaNBox()\n{\n CreateModel(e, bad, \"1 2 3\");\n}\n"
                         "void Again()\n{\n CreateModel(e, \"-1 -1 -1\", \"1 1 1\");\n}\n"
                         "void Remove()\n{\n RemoveModel(e);\n RemoveModel(e);\n}\n"
                         "void RemoveMesh()\n{\n RemoveModel(f);\n}\n"))
        << LogText();
    *static_cast<Vector3*>(Global("bad")->value.p) = Vector3(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f);
    ASSERT_TRUE(Run()) << LogText();
    ASSERT_TRUE(errors.reports.empty()) << errors.First();
    VObject* first = e->GetVObject();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->HasType(TYPEID_MMODEL));
    AAB box;
    ASSERT_TRUE(static_cast<MModel*>(first)->GetBrushBox(box));
    EXPECT_EQ(box.max, Vector3(1.0f, 2.0f, 3.0f));

    // A minimum above the maximum, or NaN, leaves the entity's model.
    for (const char* function : {"Upside", "NaNBox"}) {
        RunOnly(function);
        EXPECT_EQ(identity::SerialOf(e->GetVObject()), identity::SerialOf(first)) << function;
    }
    // A second box model replaces the first, which is given back (the
    // sanitizer run sees it freed once and not leaked).
    RunOnly("Again");
    ASSERT_NE(e->GetVObject(), nullptr);
    ASSERT_TRUE(e->GetVObject()->HasType(TYPEID_MMODEL));
    ASSERT_TRUE(static_cast<MModel*>(e->GetVObject())->GetBrushBox(box));
    EXPECT_EQ(box.min, Vector3(-1.0f, -1.0f, -1.0f));

    RunOnly("Remove");
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    EXPECT_EQ(e->GetInstance(), nullptr);
    // An object that is no box model stays where it is.
    ASSERT_NE(f->SetObject(mesh, nullptr), nullptr);
    RunOnly("RemoveMesh");
    EXPECT_EQ(identity::SerialOf(f->GetVObject()), identity::SerialOf(mesh));
    f->SetObject(nullptr, nullptr);
}

// A box model belongs to the entity's instance: it goes with the entity
// even without RemoveModel. RemoveModel on a box model someone else holds
// (a world's brush model) takes it off the entity and leaves it whole.
TEST_F(ObjectNativesTest, BoxModelsGoWithTheirEntity)
{
    ASSERT_TRUE(LoadMain("CreateModel(e, \"0 0 0\", \"1 2 3\");", "void RemoveShared()\n{\n RemoveModel(f);\n}\n"))
        << LogText();
    const int before = MemoryManager::GetUsage(MEMUSAGE_LEVELDATA);
    ASSERT_TRUE(Run()) << LogText();
    EXPECT_EQ(MemoryManager::GetUsage(MEMUSAGE_LEVELDATA), before + MBrush::LEVELDATA_BYTES);
    e->Delete();
    world->FreeDeletedEntities();
    e = nullptr;
    Global("e")->value.SetPtr(nullptr);
    EXPECT_EQ(MemoryManager::GetUsage(MEMUSAGE_LEVELDATA), before);

    auto* shared = new MModel();
    shared->CreateFromBox(Vector3(0.0f, 0.0f, 0.0f), Vector3(2.0f, 2.0f, 2.0f));
    ASSERT_NE(f->SetObject(shared, nullptr), nullptr);
    RunOnly("RemoveShared");
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    EXPECT_EQ(f->GetInstance(), nullptr);
    EXPECT_EQ(shared->RefCount(), 1);
    AAB box;
    EXPECT_TRUE(shared->GetBrushBox(box));
    shared->Release(true);
    EXPECT_EQ(MemoryManager::GetUsage(MEMUSAGE_LEVELDATA), before);
}

TEST_F(ObjectNativesTest, ObjectHandlesAreResolvedAgainstTheManager)
{
    ASSERT_TRUE(LoadMain("h = GetObject(\"models/box.xob\");\nnone = GetObject(\"\");\n"
                         "inst = SelectObject(e, h);",
                         "void Bogus()\n{\n inst2 = SelectObject(e, bogus);\n ReleaseObject(bogus, 1);\n}\n"
                         "void Release()\n{\n ReleaseObject(h, 0);\n}\n"
                         "void SelectF()\n{\n inst2 = SelectObject(f, h);\n}\n"
                         "void Clear()\n{\n inst2 = SelectObject(e, none);\n}\n"))
        << LogText();
    ASSERT_TRUE(Run()) << LogText();
    ASSERT_TRUE(errors.reports.empty()) << errors.First();
    // The handle is the object's serial, not its address.
    EXPECT_EQ(Global("h")->value.p, mesh->GetScriptHandle());
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(Global("h")->value.p), std::uintptr_t(mesh->GetHandleSerial()));
    EXPECT_EQ(Global("none")->value.p, nullptr);
    // The script's hold, the fixture's and the instance's.
    EXPECT_EQ(mesh->RefCount(), 3);
    ASSERT_NE(e->GetInstance(), nullptr);
    EXPECT_TRUE(
        identity::IsSameByCameraMask(static_cast<VObjectInstance*>(Global("inst")->value.p), e->GetInstance()));
    EXPECT_EQ(identity::SerialOf(e->GetVObject()), identity::SerialOf(mesh));

    // A made-up handle selects nothing and releases nothing.
    Global("bogus")->value.SetPtr(reinterpret_cast<void*>(static_cast<uintptr_t>(0x5A5A50)));
    VObjectInstance* instance = e->GetInstance();
    RunOnly("Bogus");
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    EXPECT_EQ(Global("inst2")->value.p, nullptr);
    EXPECT_TRUE(identity::IsSameByCameraMask(e->GetInstance(), instance));

    // Selecting nothing lets the instance go with its hold on the object.
    RunOnly("Clear");
    EXPECT_EQ(e->GetInstance(), nullptr);
    EXPECT_EQ(mesh->RefCount(), 2);

    // Two releases bring the count to 0 (the object waits in the cache);
    // a third is reported and changes nothing, and an object nobody holds
    // cannot be selected.
    RunOnly("Release");
    RunOnly("Release");
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    EXPECT_EQ(mesh->RefCount(), 0);
    RunOnly("Release");
    EXPECT_EQ(errors.First(), "Object is already released");
    EXPECT_EQ(mesh->RefCount(), 0);
    RunOnly("SelectF");
    EXPECT_EQ(f->GetInstance(), nullptr);
}

// An object's address is no handle: a script that kept the handle of an
// object that went does not reach the object made later in its memory,
// and a value equal to a live object's address names nothing.
TEST_F(ObjectNativesTest, OldHandlesDoNotReachANewObjectInTheSameMemory)
{
    ASSERT_TRUE(LoadMain("h = GetObject(\"models/old.xob\");", "void Select()\n{\n inst2 = SelectObject(f, h);\n}\n"
                                                                 "void Release()\n{\n ReleaseObject(h, 1);\n}\n"))
        << LogText();
    // The objects live in one block, the second made where the first was.
    alignas(VObject) static unsigned char memory[sizeof(VObject)];
    VObject* old = ::new (static_cast<void*>(memory)) VObject();
    old->SetName("models/old.xob");
    ASSERT_TRUE(manager->AddVObject(old));
    ASSERT_TRUE(Run()) << LogText();
    ASSERT_EQ(Global("h")->value.p, old->GetScriptHandle());
    const uint oldSerial = old->GetHandleSerial();
    manager->RemoveVObject(old);
    old->~VObject();
    VObject* made = ::new (static_cast<void*>(memory)) VObject();
    made->SetName("models/new.xob");
    ASSERT_TRUE(manager->AddVObject(made));
    // Made in the old one's block, with a serial of its own.
    ASSERT_NE(made->GetHandleSerial(), oldSerial);
    for (const char* function : {"Select", "Release"})
        RunOnly(function);
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    EXPECT_EQ(f->GetInstance(), nullptr);
    EXPECT_EQ(made->RefCount(), 1);
    // The address itself names nothing either.
    Global("h")->value.SetPtr(static_cast<VObjectResource*>(made));
    RunOnly("Select");
    EXPECT_EQ(f->GetInstance(), nullptr);
    manager->RemoveVObject(made);
    made->~VObject();
}

TEST_F(ObjectNativesTest, RenderViewsTakeOnlyTheWorldsCameras)
{
    ASSERT_TRUE(LoadMain("SetRenderView(e, 3, 0);\nSetRenderView(e, 32, 0);\nSetRenderView(e, -1, 0);\n"
                         "SetRenderView(f, 5, 0);"))
        << LogText();
    ASSERT_NE(e->SetObject(mesh, nullptr), nullptr);
    ASSERT_TRUE(Run()) << LogText();
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    EXPECT_EQ(e->GetInstance()->GetRenderView(), 3u); // 32 and -1 are no cameras
    EXPECT_EQ(f->GetInstance(), nullptr);
    e->SetObject(nullptr, nullptr);
}

TEST_F(ObjectNativesTest, RootEntityMethods)
{
    ASSERT_TRUE(LoadMain("AddChild(e, f, -1);\nv = e.CoordToParent(\"1 0 0\");\nw = e.VectorToParent(\"1 0 0\");\n"
                         "got = f.GetParent();\nlv = e.CoordToLocal(\"5 7 0\");\n"
                         "inst = e.SetObject(h, \"\");\nh = e.GetVObject();",
                         "void Bogus()\n{\n inst2 = f.SetObject(bogus, \"\");\n}\n"))
        << LogText();
    Matrix43 m(true);
    m.m[0] = Vector3(0.0f, 1.0f, 0.0f);
    m.m[1] = Vector3(-1.0f, 0.0f, 0.0f);
    m.m[3] = Vector3(5.0f, 6.0f, 0.0f);
    e->SetMatrix(m);
    Global("h")->value.SetPtr(mesh->GetScriptHandle());
    ASSERT_TRUE(Run()) << LogText();
    ASSERT_TRUE(errors.reports.empty()) << errors.First();
    EXPECT_EQ(FloatsOf("v", 3), (std::vector<float>{5.0f, 7.0f, 0.0f}));
    EXPECT_EQ(FloatsOf("w", 3), (std::vector<float>{0.0f, 1.0f, 0.0f}));
    ASSERT_NE(identity::SerialOf(e), 0u);
    EXPECT_EQ(identity::SerialOf(dynamic_cast<Entity*>(static_cast<Instance*>(Global("got")->value.p))),
              identity::SerialOf(e));
    EXPECT_EQ(FloatsOf("lv", 3), (std::vector<float>{1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(identity::SerialOf(e->GetVObject()), identity::SerialOf(mesh));
    EXPECT_TRUE(
        identity::IsSameByCameraMask(static_cast<VObjectInstance*>(Global("inst")->value.p), e->GetInstance()));
    EXPECT_EQ(Global("h")->value.p, mesh->GetScriptHandle());

    Global("bogus")->value.SetPtr(reinterpret_cast<void*>(static_cast<uintptr_t>(0x5A5A50)));
    RunOnly("Bogus");
    EXPECT_EQ(f->GetInstance(), nullptr);
    EXPECT_EQ(Global("inst2")->value.p, nullptr);
    e->SetObject(nullptr, nullptr);
}

} // namespace
