// The stand-in sprite object files its entities as instances of one mesh
// item a frame: the first entity opens the item, the others join it, each
// object carrying the instance's direction and whether the entity hangs
// from a parent; a new frame opens a new item.
#include <gtest/gtest.h>

#include <memory>

#include "pipeline_fixture.h"
#include "standins/qlr_standinsprite.h"
#include "world/qlr_entity.h"
#include "world/qlr_vspriteinstance.h"
#include "world/qlr_visibleentity.h"
#include "world_fixture.h"

using namespace qlr;
using namespace pipeline_fixture;

namespace {

struct SpriteStandInTest : qlr_test::WorldTest {
    std::vector<std::string> calls;
    RecordingClass cls{&calls};
    Pipeline pipeline{nullptr, SmallDescription(16, 16, 16)};
    void SetUp() override
    {
        qlr_test::WorldTest::SetUp();
        ScriptContext::m_pCurrent = context;
        pipeline.SetTargetExtents(1280.0f, 720.0f);
        pipeline.BeginFrame(nullptr, RENDER_NORMAL, 0, ViewFrustum());
    }
    struct EntityDeleter {
        void operator()(Entity* e) const { delete e; }
    };
    using EntityPtr = std::unique_ptr<Entity, EntityDeleter>;
};

TEST_F(SpriteStandInTest, EntitiesOfOneSpriteShareTheFramesMeshItem)
{
    Material* material = MakeMaterial(&cls, SORT_TRANSLUCENT);
    {
        StandInSprite object(material);
        StandInSprite* sprite = &object;
        EntityPtr parent(new Entity()), a(new Entity()), b(new Entity());
        a->SetObject(sprite, "a");
        b->SetObject(sprite, "b");
        auto* ia = dynamic_cast<VSpriteInstance*>(a->GetInstance());
        auto* ib = dynamic_cast<VSpriteInstance*>(b->GetInstance());
        ASSERT_TRUE(ia && ib);
        ia->SetDirection(Vector3(1, 2, 3));
        ib->SetDirection(Vector3(4, 5, 6));
        ASSERT_TRUE(parent->AddChild(b.get(), 0xFFFFFFFFu));

        TVisibleEntity entries[3];
        entries[0].entity = a.get();
        entries[1].entity = b.get();
        entries[2].entity = a.get();
        for (TVisibleEntity& e : entries)
            e.flags = VISIBLE_VIEW;
        VisibleGroup group{0, 3, 0};
        ASSERT_TRUE(sprite->RenderGroup(entries, 0, &group, &pipeline));
        ASSERT_EQ(pipeline.GetNumMeshes(), 1u);
        const MeshItem* item = pipeline.GetMesh(0);
        EXPECT_EQ(item->primitiveType, 4u);
        EXPECT_EQ(item->vertexBuffer, nullptr);
        EXPECT_EQ(item->indexBuffer, nullptr);
        EXPECT_EQ(item->vertexCount, 4);
        EXPECT_EQ(item->primitiveCount, 2);
        EXPECT_EQ(item->baseVertex, 0);
        EXPECT_EQ(item->startIndex, 0);
        EXPECT_EQ(item->userData, nullptr);
        EXPECT_EQ(item->instanceLimit, 1024u);
        PipelineSet& set = pipeline.GetAmbientSet(SORT_TRANSLUCENT);
        ASSERT_EQ(set.entries.Count(), 3u);
        const float w[3] = {0, 1, 0};
        const Vector3 dir[3] = {Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(1, 2, 3)};
        for (uint i = 0; i < 3; ++i) {
            EXPECT_EQ(set.entries[i].mesh, item) << i;
            const Vector4& info = set.entries[i].object->GetInstanceInfo();
            EXPECT_EQ(info.x, dir[i].x) << i;
            EXPECT_EQ(info.z, dir[i].z) << i;
            EXPECT_EQ(info.w, w[i]) << i;
        }

        // The next frame opens a new item.
        pipeline.BeginFrame(nullptr, RENDER_NORMAL, 0, ViewFrustum());
        ASSERT_TRUE(sprite->Render(entries[0], &pipeline));
        EXPECT_EQ(pipeline.GetNumMeshes(), 1u);
        EXPECT_EQ(pipeline.GetAmbientSet(SORT_TRANSLUCENT).entries.Count(), 1u);

        // Without a material nothing is filed.
        StandInSprite bare;
        EXPECT_FALSE(bare.Render(entries[0], &pipeline));
        EXPECT_EQ(pipeline.GetNumMeshes(), 1u);
        parent->RemoveChild(b.get(), false);
        a->SetObject(nullptr, nullptr);
        b->SetObject(nullptr, nullptr);
    }
    material->Release();
}

} // namespace
