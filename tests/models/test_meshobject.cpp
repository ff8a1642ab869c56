// Mesh objects: meshes built from code, position locks and bounds, pivots,
// and the background load that swaps a privately read model into the
// target on the main thread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/qlr_meshanimatedinstance.h"
#include "models/xob6_fixture.h"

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
    EXPECT_EQ(ship->GetSkin(0)->GetObject(), ship); // re-pointed
    EXPECT_NE(ship->GetMaterial(0), nullptr);
    // The failed load leaves its target as it was.
    EXPECT_EQ(bad->GetNumLODs(), 0u);
    EXPECT_EQ(bad->GetNumSkins(), 0u);
    EXPECT_EQ(Logged(4), std::vector<std::string>{"Failed to load 'models/bad.xob'"}) << LogText();
    ship->Release(true);
    bad->Release(true);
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
    EXPECT_EQ(other.GetSkin(0)->GetObject(), &other);
    other.Unload();
}

} // namespace qlr_test
