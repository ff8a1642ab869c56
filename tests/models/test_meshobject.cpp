// Mesh objects: meshes built from code, position locks and bounds, pivots,
// and the background load that swaps a privately read model into the
// target on the main thread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/qlr_meshanimatedinstance.h"
#include "models/xob6_fixture.h"
#include "support/identity.h"

namespace qlr_test {

using MeshObjectTest = Xob6Test;

TEST_F(MeshObjectTest, CreateLaysMeshesOutOneAfterTheOther)
{
    const uint vertices[2] = {4, 6};
    const uint indices[2] = {6, 12};
    const char* names[2] = {"wood", "metal"};
    ASSERT_EQ(object->Create(2, vertices, indices, names, 0x8 | 0x20), 1) << LogText();
    EXPECT_EQ(object->GetFlags(), 0x8u | 0x4u);
    EXPECT_EQ(object->GetNumLODs(), 1u);
    const MeshLOD* lod = object->GetLOD(0);
    ASSERT_TRUE(lod->IsLoaded());
    const XMesh& second = lod->GetMesh(1);
    EXPECT_EQ(second.vertexOffset, 112u); // 4 vertices of 28 bytes
    EXPECT_EQ(second.firstIndex, 6u);
    EXPECT_EQ(second.faces, 4u);
    EXPECT_EQ(second.tangents, 6u);
    EXPECT_EQ(second.components, 15);
    EXPECT_EQ(second.flags, XMF_DIRECTINDICES);
    EXPECT_EQ(second.material, 1);
    EXPECT_EQ(second.normals[5].value, PackedVector3::ZERO);
    EXPECT_EQ(second.tangentSpace[5].position, 5u);
    EXPECT_EQ(lod->m_iVertexSize, 280u);
    EXPECT_STREQ(object->GetDefaultSkin()->GetMaterialName(1), "metal");

    // A missing material: nothing is built.
    MeshObject other;
    const char* missing[2] = {"wood", "plastic"};
    EXPECT_EQ(other.Create(2, vertices, indices, missing, 0), 0);
    EXPECT_EQ(other.GetNumLODs(), 0u);
    EXPECT_EQ(other.GetNumSkins(), 0u);
}

TEST_F(MeshObjectTest, BoundsFollowPositionLocks)
{
    const uint vertices[1] = {3};
    const uint indices[1] = {3};
    const char* names[1] = {"wood"};
    ASSERT_EQ(object->Create(1, vertices, indices, names, 0), 1);
    const AAB before = object->GetBoundingBox();
    object->UpdateBoundBox(nullptr); // no lock: nothing changes
    EXPECT_EQ(object->GetBoundingBox().min, before.min);

    // A read-only lock marks nothing either.
    ASSERT_TRUE(object->LockMeshPositionBuffer(0, 0, 0, 3, true));
    object->GetLOD(0)->UnlockMeshPositionBuffer(0);
    EXPECT_FALSE(object->GetFlags() & MOF_BOUNDSSTALE);

    XPosition* p = object->LockMeshPositionBuffer(0, 0, 0, 3, false);
    ASSERT_TRUE(p);
    p[0] = XPosition{0, 0, 1, 0};
    p[1] = XPosition{4, 0, 1, 0};
    p[2] = XPosition{0, 2, 1, 0};
    object->GetLOD(0)->UnlockMeshPositionBuffer(0);
    EXPECT_TRUE(object->GetFlags() & MOF_BOUNDSSTALE);
    EXPECT_EQ(object->GetLOD(0)->GetLockCount(), 0);
    object->UpdateBoundBox(nullptr);
    EXPECT_EQ(object->GetBoundingBox().min, Vector3(0, 0, 1 - 0.03125f));
    EXPECT_EQ(object->GetBoundingBox().max, Vector3(4, 2, 1 + 0.03125f));
    EXPECT_FALSE(object->GetFlags() & MOF_BOUNDSSTALE);
}

TEST_F(MeshObjectTest, PivotsPastTheTableAnswerFalse)
{
    xob6::Model m = Basic();
    m.pivots.push_back(xob6::Pivot(static_cast<uint16_t>(m.Name("Grip")), 1));
    ASSERT_TRUE(Load(xob6::Write(m))) << LogText();
    ASSERT_EQ(object->GetPivotNodeCount(), 4u);
    Matrix43 out(true);
    out[3] = Vector3(7, 7, 7);
    EXPECT_FALSE(object->MultiplyPivot(nullptr, 4, out)); // at the count
    EXPECT_FALSE(object->MultiplyPivot(nullptr, 0, out)); // an empty entry
    EXPECT_EQ(out[3], Vector3(7, 7, 7));
}

TEST_F(MeshObjectTest, BackgroundLoadSwapsOnTheMainThread)
{
    WriteBytes("models/ship.xob", xob6::Write(Basic(2)));
    Write("models/bad.xob", "not a model");
    auto* ship = MeshObject::SafeCast(Manager().GetVObject("models/ship.xob", VOBJ_ASYNC));
    auto* bad = MeshObject::SafeCast(Manager().GetVObject("models/bad.xob", VOBJ_ASYNC));
    ASSERT_TRUE(ship && bad);
    ASSERT_TRUE(ship->IsLoading());
    LoadResource* request = ship->GetPendingRequest();
    EXPECT_STREQ(request->GetTypeName(), "LoadMeshObjectResource");
    for (uint id : {9007u, 9006u, 9001u})
        EXPECT_TRUE(request->HasType(id)) << id;
    EXPECT_EQ(ship->GetNumLODs(), 0u); // nothing before the main thread applies it
    const int refs = ship->RefCount();
    ASSERT_TRUE(FinishLoads(2));
    EXPECT_FALSE(ship->IsLoading());
    EXPECT_EQ(ship->GetNumLODs(), 2u);
    EXPECT_EQ(ship->GetSkeleton().GetNumNodes(), 2u);
    EXPECT_STREQ(ship->GetName().cstr(), "models/ship.xob");
    EXPECT_EQ(ship->RefCount(), refs - 1); // the request's reference went with it
    ASSERT_EQ(ship->GetNumSkins(), 1u);
    EXPECT_EQ(identity::SerialOf(ship->GetSkin(0)->GetObject()), identity::SerialOf(ship)); // re-pointed
    EXPECT_NE(ship->GetMaterial(0), nullptr);
    // The failed load leaves its target as it was.
    EXPECT_EQ(bad->GetNumLODs(), 0u);
    EXPECT_EQ(bad->GetNumSkins(), 0u);
    EXPECT_EQ(Logged(4), std::vector<std::string>{"Failed to load 'models/bad.xob'"}) << LogText();
    ship->Release(true);
    bad->Release(true);
}

TEST_F(MeshObjectTest, HandedInLevelReplacesTheTargetsLevel)
{
    MeshObject::SetMinLoadedLOD(2); // levels 0 and 1 stay unread
    ASSERT_TRUE(Load(xob6::Write(Basic(3)))) << LogText();
    ASSERT_FALSE(object->GetLOD(1)->IsLoaded());
    const int refs = object->RefCount();
    auto* request = new LoadMeshLODResource(object, 1);
    EXPECT_EQ(object->RefCount(), refs + 1);
    EXPECT_TRUE(request->HasType(9003) && request->HasType(9001));
    EXPECT_FALSE(request->HasType(9006));
    EXPECT_STREQ(request->GetName().cstr(), "models/boat.xob");
    EXPECT_FALSE(request->DoLoad()); // nothing to read
    request->GetLOD().AllocTables(2, 0);
    request->GetLOD().AddMemorySize(100);
    EXPECT_EQ(request->GetDataSize(), 100u);

    const int counted = MemoryManager::GetUsage(MEMUSAGE_OBJECTS);
    request->Apply();
    const MeshLOD* level = object->GetLOD(1);
    EXPECT_TRUE(level->IsLoaded());
    EXPECT_EQ(level->GetNumMeshes(), 2u);
    EXPECT_EQ(level->GetMemorySize(), 100u);
    EXPECT_FALSE(request->GetLOD().IsLoaded()); // holds the old, unread level
    EXPECT_EQ(MemoryManager::GetUsage(MEMUSAGE_OBJECTS), counted + 100);
    delete request;
    EXPECT_EQ(object->RefCount(), refs);

    // A level the target does not have: nothing changes, nothing leaks.
    auto* beyond = new LoadMeshLODResource(object, 3);
    beyond->GetLOD().AllocTables(1, 0);
    beyond->Apply();
    EXPECT_EQ(beyond->GetLOD().GetNumMeshes(), 1u);
    delete beyond;
    object->Unload();
}

TEST_F(MeshObjectTest, SwapKeepsSkeletonNameAndInstances)
{
    ASSERT_TRUE(Load(xob6::Write(Basic(2))));
    MeshObject other;
    other.SetName("models/other.xob");
    object->Swap(other);
    EXPECT_EQ(object->GetNumLODs(), 0u);
    EXPECT_EQ(other.GetNumLODs(), 2u);
    EXPECT_EQ(object->GetSkeleton().GetNumNodes(), 2u); // not exchanged
    EXPECT_EQ(other.GetSkeleton().GetNumNodes(), 0u);
    EXPECT_STREQ(object->GetName().cstr(), "models/boat.xob");
    ASSERT_EQ(other.GetNumSkins(), 1u);
    EXPECT_EQ(identity::SerialOf(other.GetSkin(0)->GetObject()), identity::SerialOf(&other));
    other.Unload();
}

} // namespace qlr_test

namespace qlr_test {

TEST(VObjectSkinDef, SlotsAndRenames)
{
    VObjectSkinDef def;
    EXPECT_EQ(def.AddMaterial("metal", 0), 0u);
    EXPECT_EQ(def.AddMaterial("metal", 4), 1u); // other flags: another slot
    EXPECT_EQ(def.AddMaterial("Metal", 0), 2u); // names compare with case
    EXPECT_EQ(def.AddMaterial("metal", 0), 0u);
    EXPECT_TRUE(def.RemapMaterial("METAL", "wood")); // renames without case
    for (uint i = 0; i < 3; ++i)
        EXPECT_STREQ(def.GetMaterialName(i), "wood") << i;
    EXPECT_FALSE(def.RemapMaterial("glass", "wood"));
    VObjectSkinDef same;
    same.AddMaterial("wood", 0);
    same.AddMaterial("wood", 4);
    EXPECT_FALSE(same == def);
    same.AddMaterial("wood", 1);
    EXPECT_FALSE(same == def); // flags differ
}

TEST_F(MeshObjectTest, InstancesAndRemaps)
{
    xob6::Model m = Basic();
    m.lods[0].meshes.push_back(xob6::Quad(m, "glass"));
    ASSERT_TRUE(Load(xob6::Write(m))) << LogText();

    // No directive: skin 0, flags from its materials.
    VObjectInstance* plain = object->AllocInstance(nullptr, "");
    EXPECT_EQ(plain->GetTypeID(), 1004u); // the model has nodes
    EXPECT_EQ(plain->GetSkinIndex(), 0u);
    EXPECT_TRUE(plain->AcceptsLight());
    auto* animated = static_cast<MeshObjectAnimatedInstance*>(plain);
    EXPECT_EQ(animated->GetLocalOrientation(1).translation, Vector3(0, 0, 2)); // the rest pose

    // A source the skin lacks: the message, and skin 0 stays.
    VObjectInstance* missing = object->AllocInstance(nullptr, "$remap 'a' 'b'");
    EXPECT_EQ(missing->GetSkinIndex(), 0u);
    EXPECT_EQ(Logged(4), std::vector<std::string>{
                             "Can't remap 'models/boat.xob' material from 'a' to 'b'. Source material do not exist"});

    // Equal directives share one new skin; foreign directives and broken
    // ones are passed over.
    VObjectInstance* a = object->AllocInstance(nullptr, "$paint 'x';$remap 'WOOD' 'metal';$remap 'glass");
    VObjectInstance* b = object->AllocInstance(nullptr, "$remap 'wood' 'metal'");
    EXPECT_EQ(a->GetSkinIndex(), 1u);
    EXPECT_EQ(b->GetSkinIndex(), 1u);
    ASSERT_EQ(object->GetNumSkins(), 2u);
    EXPECT_STREQ(object->GetSkin(1)->GetDef().GetMaterialName(0), "metal");
    EXPECT_STREQ(object->GetSkin(1)->GetDef().GetMaterialName(1), "glass");
    EXPECT_EQ(object->GetSkin(1)->RefCount(), 3); // the object's and two instances'

    // A name over 255 characters drops its directive with a message.
    log.lines.clear();
    const std::string longName(256, 'w');
    VObjectInstance* tooLong = object->AllocInstance(nullptr, ("$remap '" + longName + "' 'metal'").c_str());
    EXPECT_EQ(tooLong->GetSkinIndex(), 0u);
    EXPECT_EQ(Logged(4).size(), 1u) << LogText();

    for (VObjectInstance* i : {plain, missing, a, b, tooLong})
        i->Destroy();
    EXPECT_EQ(object->GetSkin(1)->RefCount(), 1);
    EXPECT_EQ(object->GetSkin(0)->RefCount(), 1);
}

TEST_F(MeshObjectTest, ModelsWithoutNodesGetPlainInstancesAndSlotsAreReused)
{
    xob6::Model m;
    xob6::Lod lod;
    lod.meshes.push_back(xob6::Quad(m, "wood"));
    m.lods.push_back(lod);
    ASSERT_TRUE(Load(xob6::Write(m))) << LogText();
    VObjectInstance* instance = object->AllocInstance(nullptr, CStr());
    EXPECT_EQ(instance->GetTypeID(), 1003u);

    // Three skins; removing skin 1 frees its slot for the next one.
    VObjectSkinDef metal, glass, other;
    metal.AddMaterial("metal", 0);
    glass.AddMaterial("glass", 0);
    other.AddMaterial("wood", 4);
    EXPECT_EQ(instance->SetSkin(metal), 1);
    EXPECT_EQ(instance->SetSkin(glass), 2);
    VObjectSkin* second = object->GetSkin(1);
    object->RemoveSkin(second);
    second->Release(); // the object's reference
    EXPECT_EQ(instance->SetSkin(other), 1);
    EXPECT_EQ(object->GetNumSkins(), 3u);
    EXPECT_EQ(instance->SetSkin(7u), -1);
    VObjectSkinDef plastic;
    plastic.AddMaterial("plastic", 0);
    EXPECT_EQ(instance->SetSkin(plastic), -1); // cannot be made: unchanged
    EXPECT_EQ(instance->GetSkinIndex(), 1u);
    instance->Destroy();
}

} // namespace qlr_test
