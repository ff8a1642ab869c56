// Visual objects, their instances and skins: defaults, neutral answers,
// flag tests and the per-frame dynamic-light set.
#include <gtest/gtest.h>

#include "resources/qlr_vobject.h"

namespace {

using namespace qlr;

TEST(VObject, FreshObjectsAndInstancesHaveTheirDefaults)
{
    VObject object;
    EXPECT_GT(object.GetBoundingBox().min.x, object.GetBoundingBox().max.x);
    EXPECT_EQ(object.GetBoundingBox().min, Vector3(9999999.0f, 9999999.0f, 9999999.0f));
    EXPECT_EQ(object.GetMaxDistance(), 2147483647);
    EXPECT_EQ(object.GetNumMaterials(), 0u);
    EXPECT_EQ(object.GetMaterial(0), nullptr);
    EXPECT_EQ(object.GetMaterial(3, 0), nullptr);
    EXPECT_TRUE(object.HasType(2002));
    EXPECT_TRUE(object.HasType(2001));
    EXPECT_TRUE(object.HasType(0));
    EXPECT_STREQ(object.GetTypeName(), "VObject");

    object.SetName("boat");
    VObjectInstance* instance = object.AllocInstance(nullptr, CStr("ignored"));
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(instance->GetVObject(), nullptr);
    EXPECT_STREQ(instance->GetVObject()->GetName().cstr(), "boat");
    EXPECT_TRUE(instance->HasType(1002));
    EXPECT_FALSE(instance->HasType(0));
    EXPECT_EQ(instance->GetCameraMask(), 0xFFFFFFFFu);
    EXPECT_EQ(instance->GetSkinIndex(), 0xFFFFu);
    EXPECT_EQ(instance->GetForceLOD(), 255u);
    EXPECT_EQ(instance->GetMaterial(0), nullptr);
    EXPECT_TRUE(instance->InteractionsAreDirty()); // no light found yet
    // The instance holds the object and stands in its list until destroyed.
    EXPECT_EQ(object.RefCount(), 2);
    EXPECT_EQ(object.GetNumInstances(), 1u);
    EXPECT_EQ(object.GetFirstInstance(), instance);
    // An object with an empty box gives a point box at the translation.
    Matrix43 at(true);
    at.m[3] = Vector3(1.0f, 2.0f, 3.0f);
    const AAB box = instance->ComputeWorldBoundBox(at);
    EXPECT_EQ(box.min, at.m[3]);
    EXPECT_EQ(box.max, at.m[3]);
    instance->Destroy();
    EXPECT_EQ(object.RefCount(), 1);
    EXPECT_EQ(object.GetNumInstances(), 0u);
    EXPECT_EQ(object.GetFirstInstance(), nullptr);
}

// An object that goes before its instances (one on the stack, or one its
// owner deletes) lets them go; a copy of an object has no instances.
TEST(VObject, InstancesOutlivingTheirObjectForgetIt)
{
    VObjectInstance* first = nullptr;
    VObjectInstance* second = nullptr;
    {
        VObject object;
        first = object.AllocInstance(nullptr, CStr());
        second = object.AllocInstance(nullptr, CStr());
        VObject copy(object);
        EXPECT_EQ(copy.GetNumInstances(), 0u);
        EXPECT_EQ(copy.GetFirstInstance(), nullptr);
        copy = object; // assignment keeps the target's own (empty) list
        EXPECT_EQ(copy.GetNumInstances(), 0u);
        EXPECT_EQ(object.GetNumInstances(), 2u);
    }
    EXPECT_EQ(first->GetVObject(), nullptr);
    EXPECT_EQ(second->GetVObject(), nullptr);
    EXPECT_EQ(first->m_pNext, nullptr);
    EXPECT_EQ(first->GetMaterial(0), nullptr);
    first->Destroy();
    second->Destroy();
}

// Dropping the light interactions forgets the env map; marked dirty, the
// world looks for the instance's lights again.
TEST(VObject, RemovingInteractionsMarksThemStaleWhenAsked)
{
    VObject object;
    VObjectInstance* instance = object.AllocInstance(nullptr, CStr());
    alignas(16) static char map[64];
    for (bool markDirty : {false, true}) {
        instance->ClearFlags(VIF_INTERACTIONSDIRTY);
        instance->SetEnvMap(reinterpret_cast<InstanceEnvMap*>(map));
        instance->RemoveAllInteractions(markDirty);
        EXPECT_EQ(instance->InteractionsAreDirty(), markDirty);
        EXPECT_EQ(instance->GetEnvMap(), nullptr);
    }
    instance->Destroy();
}

TEST(VObject, InstanceFlagsAndCameraMask)
{
    VObjectInstance instance;
    const struct {
        uint flags;
        bool light;
        bool ambient;
    } cases[] = {{0x00400000, true, false},
                 {0x00400008, false, false},
                 {0x00800000, false, true},
                 {0x00C00008, false, false},
                 {0x00C00000, true, true}};
    for (const auto& c : cases) {
        instance.ClearFlags(0xFFFFFFFFu);
        instance.SetFlags(c.flags);
        EXPECT_EQ(instance.AcceptsLight(), c.light) << std::hex << c.flags;
        EXPECT_EQ(instance.NeedsAmbientLight(), c.ambient) << std::hex << c.flags;
    }
    EXPECT_EQ(instance.ClearFlags(0x00400001), 0x00400000u);
    instance.SetCameraMask(0x2);
    EXPECT_TRUE(instance.IsVisibleInCamera(33)); // bit 33 modulo 32
    EXPECT_FALSE(instance.IsVisibleInCamera(0));
    instance.MakeInteractionsDirty();
    EXPECT_TRUE(instance.InteractionsAreDirty());
}

TEST(VObject, DynamicLightsLastOneFrame)
{
    VObjectInstance instance;
    instance.SetDLight(7, 1);
    instance.SetDLight(7, 4);
    EXPECT_EQ(instance.GetDLights(7), 5u);
    EXPECT_TRUE(instance.IsDLightSet(7, 4));
    instance.SetDLight(8, 2);
    EXPECT_EQ(instance.GetDLights(7), 0u);
    EXPECT_EQ(instance.GetDLights(8), 2u);
    EXPECT_FALSE(instance.IsDLightSet(8, 1));
}

TEST(VObject, SkinsAndSwap)
{
    VObjectSkinDef def;
    def.AddMaterial("rock", 1);
    def.AddMaterial("moss", 2);
    auto* skin = new VObjectSkin(def);
    VObject a, b;
    a.SetName("a");
    b.SetName("b");
    EXPECT_EQ(a.AddSkin(skin), 0u);
    ASSERT_NE(skin->GetObject(), nullptr);
    EXPECT_STREQ(skin->GetObject()->GetName().cstr(), "a");
    EXPECT_EQ(a.GetNumMaterials(), 2u);
    EXPECT_STREQ(a.GetSkin(0)->GetDef().GetMaterialName(1), "moss");
    a.SetBoundingBox(AAB(0, 0, 0, 1, 1, 1), 2.0f);
    a.SetLODFactor(2, 0.5f);
    a.Swap(b);
    EXPECT_EQ(a.GetNumSkins(), 0u);
    EXPECT_EQ(b.GetNumSkins(), 1u);
    ASSERT_NE(skin->GetObject(), nullptr);
    EXPECT_STREQ(skin->GetObject()->GetName().cstr(), "b");
    EXPECT_EQ(b.GetBoundingSphere(), 2.0f);
    EXPECT_EQ(b.GetCBoundingSphere(), 2.0f);
    EXPECT_EQ(a.GetLODFactor(2), 0.5f); // level-of-detail settings stay
    // The skin's first reference is b's, given up when b goes.
}

// An object that makes the skins its instances ask for, without materials
// (the objects drawn with materials fill theirs from the material system).
class SkinMakingObject : public VObject {
public:
    VObjectSkin* CreateSkin(const VObjectSkinDef& def) override { return new VObjectSkin(def); }
};

// An object holds a reference on each of its skins and gives it up when it
// goes, whether the skin was added to it or made by an instance; a copy of
// the object holds references of its own.
TEST(VObject, ObjectsGiveUpTheirSkins)
{
    VObjectSkin* made = nullptr;
    VObjectSkin* added = new VObjectSkin(VObjectSkinDef());
    {
        SkinMakingObject object;
        VObjectInstance* instance = object.AllocInstance(nullptr, CStr());
        ASSERT_EQ(instance->SetSkin(VObjectSkinDef()), 0); // no material to make
        made = object.GetSkin(0);
        made->AddRef(); // the test's own
        EXPECT_EQ(object.AddSkin(added), 1u);
        added->AddRef();
        {
            VObject copy(object);
            EXPECT_EQ(made->RefCount(), 4); // object, instance, test, copy
            VObject assigned;
            assigned = copy;
            EXPECT_EQ(added->RefCount(), 4); // object, test, copy, assigned
        }
        EXPECT_EQ(made->RefCount(), 3);
        instance->Destroy();
        EXPECT_EQ(made->RefCount(), 2);
    }
    for (VObjectSkin* skin : {made, added}) {
        EXPECT_EQ(skin->RefCount(), 1);
        EXPECT_EQ(skin->GetObject(), nullptr);
        EXPECT_EQ(skin->GetIndex(), -1);
        skin->Release();
    }
}

} // namespace
