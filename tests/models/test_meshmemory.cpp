// What a mesh object keeps in main memory once a mesh is on the card, its
// shadow indices, and the saved object part (item and flags).
#include <gtest/gtest.h>

#include "common/qlr_memory.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "core/qlr_serialize.h"
#include "models/xob6_fixture.h"

namespace qlr_test {
namespace {

class MeshMemoryTest : public Xob6Test {
protected:
    // Two levels of a quad with tangent space; level 0 holds a second quad
    // whose file flags ask to keep nothing in main memory.
    static xob6::Model Levels()
    {
        xob6::Model m = Basic(2);
        m.lods[0].meshes.push_back(xob6::Quad(m, "metal"));
        m.lods[0].meshes[1].flags = 0x8;
        for (xob6::Lod& lod : m.lods)
            for (xob6::Mesh& mesh : lod.meshes) {
                mesh.components |= xob6::C_TANGENTS;
                for (uint32_t t = 0; t < 4; ++t)
                    mesh.tangents.push_back(xob6::TangentSpace(t));
            }
        return m;
    }
    static bool Empty(const XMesh& m)
    {
        return !m.indices && !m.positions && !m.normals && !m.texCoords && !m.tangentSpace && !m.tangentIndices;
    }
};

TEST_F(MeshMemoryTest, FinestLevelKeepsWhatTracesNeed)
{
    ASSERT_TRUE(Load(xob6::Write(Levels()))) << LogText();
    ASSERT_EQ(object->GetMinLoadedLOD(), 0u);
    ASSERT_EQ(object->GetMaxLoadedLOD(), 1u);

    // A coarser level frees every stream, and its bytes leave the level's
    // size and the engine's statistics.
    MeshLOD* coarse = object->GetLOD(1);
    XMesh& c = coarse->GetMesh(0);
    const uint sizeBefore = coarse->GetMemorySize();
    const int usageBefore = MemoryManager::GetUsage(MEMUSAGE_OBJECTS);
    const uint streams = 6 * 2 * 2 + 16 * 4 + 4 * 4 + 4 * 4 + 12 * 4; // both index lists, 4 vertices
    object->FreeMainMemory(coarse, &c);
    EXPECT_TRUE(Empty(c));
    EXPECT_TRUE(c.flags & XMF_MAINMEMORYFREED);
    EXPECT_EQ(coarse->GetMemorySize(), sizeBefore - streams);
    EXPECT_EQ(MemoryManager::GetUsage(MEMUSAGE_OBJECTS), usageBefore - static_cast<int>(streams));
    object->FreeMainMemory(coarse, &c); // once only
    EXPECT_EQ(coarse->GetMemorySize(), sizeBefore - streams);

    // The finest level keeps indices and positions, unless the mesh asks
    // to keep nothing.
    MeshLOD* fine = object->GetLOD(0);
    XMesh& kept = fine->GetMesh(0);
    object->FreeMainMemory(fine, &kept);
    EXPECT_NE(kept.indices, nullptr);
    EXPECT_NE(kept.positions, nullptr);
    EXPECT_EQ(kept.normals, nullptr);
    EXPECT_EQ(kept.texCoords, nullptr);
    EXPECT_EQ(kept.tangentSpace, nullptr);
    EXPECT_EQ(kept.tangentIndices, nullptr);
    EXPECT_EQ(object->GetShadowIndices(&kept), kept.indices);
    XMesh& none = fine->GetMesh(1);
    ASSERT_TRUE(none.flags & XMF_NOMAINMEMORY);
    object->FreeMainMemory(fine, &none);
    EXPECT_TRUE(Empty(none));
    EXPECT_EQ(object->GetShadowIndices(&none), nullptr);
    EXPECT_TRUE(object->DecalsSupport());
    // Unloading takes back only what is still counted.
    object->Unload();
    EXPECT_EQ(MemoryManager::GetUsage(MEMUSAGE_OBJECTS), objectsBefore);
}

// Created, dynamic and dynamic-vertex objects keep everything.
TEST_F(MeshMemoryTest, CreatedAndDynamicObjectsKeepTheirStreams)
{
    for (uint flags : {uint(MOF_DYNAMIC), uint(MOF_DYNAMICVERTICES)}) {
        SCOPED_TRACE(flags);
        ASSERT_TRUE(Load(xob6::Write(Levels()))) << LogText();
        object->SetFlags(flags);
        object->FreeMainMemory(object->GetLOD(1), &object->GetLOD(1)->GetMesh(0));
        EXPECT_NE(object->GetLOD(1)->GetMesh(0).normals, nullptr);
        EXPECT_FALSE(object->GetLOD(1)->GetMesh(0).flags & XMF_MAINMEMORYFREED);
        object->Unload();
    }
    const uint vertices[] = {4}, indices[] = {6};
    const char* names[] = {"wood"};
    ASSERT_EQ(object->Create(1, vertices, indices, names, 0), 1);
    XMesh& mesh = object->GetLOD(0)->GetMesh(0);
    object->FreeMainMemory(object->GetLOD(0), &mesh);
    EXPECT_NE(mesh.normals, nullptr);
    EXPECT_NE(mesh.indices, nullptr);
    EXPECT_NE(mesh.positions, nullptr);
}

class ObjectReader : public SerializeInputAdapter {
public:
    using SerializeInputAdapter::SerializeInputAdapter;
    void* CreateObject(uint, uint, const char*) override { return nullptr; }
    void RestoreObject(void*, uint, const char*) override {}
};

TEST_F(MeshMemoryTest, SavedObjectKeepsNameAndFlags)
{
    object->SetFlags(MOF_DYNAMIC | MOF_BOUNDSSTALE);
    IStaticBuffer writePool(1 << 12, false), readPool(1 << 12, false);
    MemoryBuffer buffer;
    {
        CMemoryOutputStream stream(&buffer);
        SerializeOutputAdapter out(7, 1, 0, &stream);
        out.SetStaticBuffer(&writePool);
        object->Serialize(out);
        ASSERT_TRUE(out.Close());
    }
    buffer.Seek(0);
    CMemoryInputStream stream(&buffer);
    ObjectReader in(7, 1, 0, &stream, &readPool);
    ASSERT_TRUE(in.IsValid());
    MeshObject restored;
    restored.Serialize(in);
    EXPECT_FALSE(in.HasReadError());
    EXPECT_EQ(restored.GetFlags(), uint(MOF_DYNAMIC | MOF_BOUNDSSTALE));
    EXPECT_STREQ(restored.GetName().cstr(), "models/boat.xob");
}

} // namespace
} // namespace qlr_test
