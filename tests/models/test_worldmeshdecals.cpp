// Mesh models in the world's decal calls: CreateDecal projects in the
// entity's space onto a writer-made model with the decal variant of the
// material, prefers a child whose box the projector meets, and makes
// nothing without a manager, an instance, a variant or an object that takes
// decals; trails are for terrains only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "common/qlr_stream.h"
#include "materials/material_identity.h"
#include "models/qlr_meshobject.h"
#include "models/qlr_meshobjectinstance.h"
#include "models/xob6_writer.h"
#include "support/identity.h"
#include "world/decal_fixture.h"
#include "world/qlr_worldvisual.h"

namespace qlr_test {
namespace {

using namespace qlr;
using decal_fixture::DecalTest;

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// An object that takes no decals; it counts the calls it should never get.
class BareObject : public VObject, public WorldVisual {
public:
    void* AddDecal(DecalBase&, Entity*) override
    {
        ++calls;
        return nullptr;
    }
    uint calls = 0;
};

class WorldMeshDecalTest : public DecalTest {
protected:
    void SetUp() override
    {
        DecalTest::SetUp();
        Material* deck = decalMaterials->GetMaterial(CStr("deck")); // the registry's reference
        ASSERT_NE(deck, nullptr);
        ASSERT_TRUE(deck->SetMaterialClass(cls));
    }
    void TearDown() override
    {
        // The instances (and their decal lists) go before their models, the
        // models' materials before the material system.
        world->UnloadEntities();
        models.clear();
        DecalTest::TearDown();
    }

    // A static model of one 20 x 20 quad on the z = 0 plane, facing +z (the
    // side a decal projected downwards meets), of a material the decals'
    // class draws.
    MeshObject* Deck()
    {
        xob6::Model m;
        const float box[6] = {-10, -10, -1, 10, 10, 1};
        std::copy(box, box + 6, m.box);
        xob6::Lod lod;
        xob6::Mesh mesh = xob6::Quad(m, "deck");
        for (auto& p : mesh.positions)
            for (float& c : p)
                c *= 10.0f;
        mesh.indices = {0, 2, 1, 0, 3, 2};
        mesh.normals.assign(4, xob6::PackVector(0, 0, 1));
        std::copy(box, box + 6, mesh.box);
        lod.meshes.push_back(mesh);
        m.lods.push_back(lod);

        auto model = std::make_unique<MeshObject>();
        model->SetName("models/deck.xob");
        const xob6::Bytes bytes = xob6::Write(m);
        CBufferInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
        EXPECT_TRUE(model->Load(&stream)) << LogText();
        models.push_back(std::move(model));
        return models.back().get();
    }
    Entity* Show(MeshObject* model, const Vector3& at = Vector3(0, 0, 0))
    {
        Entity* e = NewHook();
        e->SetObject(model, "");
        Matrix43 m(true);
        m.m[3] = at;
        e->SetMatrix(m);
        return e;
    }
    static MeshObjectInstance* InstanceOf(Entity* e) { return static_cast<MeshObjectInstance*>(e->GetInstance()); }
    // The decals listed for the model's only mesh.
    static uint DecalsOn(Entity* e)
    {
        List<Decal>** lists = InstanceOf(e)->GetDecalLists();
        return lists && lists[0] ? lists[0]->Count() : 0u;
    }

    std::vector<std::unique_ptr<MeshObject>> models;
};

TEST_F(WorldMeshDecalTest, CreateDecalProjectsOntoTheModelWithTheDecalVariant)
{
    MeshObject* deck = Deck();
    Entity* entity = Show(deck, Vector3(100, 0, 0));
    BareObject bare;
    Entity* other = NewHook();
    other->SetObject(&bare, "");
    Entity* empty = NewHook();

    // An object that takes no decals is not asked; an entity without an
    // object, or a material without a decal variant, makes nothing.
    EXPECT_EQ(world->CreateDecal(other, Vector3(0, 0, 1), Vector3(0, 0, -2), 1, 0, 2, plain, 10, 0), nullptr);
    EXPECT_EQ(bare.calls, 0u);
    EXPECT_EQ(world->CreateDecal(empty, Vector3(0, 0, 1), Vector3(0, 0, -2), 1, 0, 2, plain, 10, 0), nullptr);
    Material* none = pipeline_fixture::MakeMaterial(cls);
    EXPECT_EQ(world->CreateDecal(entity, Vector3(104, -4, 1), Vector3(0, 0, -2), 1, 0, 2, none, 10, 0), nullptr);
    none->Release();
    EXPECT_EQ(InstanceOf(entity)->GetDecalLists(), nullptr);

    // The entity stands at (100, 0, 0): the decal is made in its space, on
    // the inside of one of the quad's triangles.
    Decal* d = world->CreateDecal(entity, Vector3(104, -4, 1), Vector3(0, 0, -2), 1, 0, 2, plain, 10, 0x100);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetType(), DECAL_STATIC);
    EXPECT_EQ(material_identity::MaterialKey(d->GetMaterial()), material_identity::MaterialKey(variant));
    EXPECT_TRUE(material_identity::SameCounted(d->GetMaterial(), variant));
    EXPECT_EQ(identity::SerialOf(d->GetEntity()), identity::SerialOf(entity));
    ExpectNear(d->GetLocalPos(), Vector3(4, -4, 1));
    EXPECT_TRUE(d->IsFinalized());
    EXPECT_EQ(d->GetFlags() & 0x100u, 0x100u);
    auto* s = static_cast<StaticDecal*>(d);
    EXPECT_EQ(s->GetIndices().Count(), 6u); // the 2 x 2 square as two triangles
    for (const DecalVertex& v : s->GetVertices()) {
        EXPECT_GE(v.u, -1e-5f);
        EXPECT_LE(v.u, 1.0f + 1e-5f);
        EXPECT_NEAR(v.position.z, 0.0f, 1e-5f);
    }
    EXPECT_NEAR(std::fabs(s->GetNormal().z), 1.0f, 1e-5f);
    EXPECT_EQ(DecalsOn(entity), 1u);
    EXPECT_TRUE(world->IsLiveDecal(d));

    // Beside the model nothing is made.
    EXPECT_EQ(world->CreateDecal(entity, Vector3(200, 0, 1), Vector3(0, 0, -2), 1, 0, 2, plain, 10, 0), nullptr);
    EXPECT_EQ(DecalsOn(entity), 1u);

    // Without a manager nothing is made at all: a fresh instance of the
    // model stays without decal lists.
    entity->SetObject(nullptr, nullptr); // its decal list goes with it
    decal_fixture::ProcessDecals(world, 0.0f);
    EXPECT_FALSE(world->IsLiveDecal(d));
    manager.reset();
    entity->SetObject(deck, "");
    EXPECT_EQ(world->CreateDecal(entity, Vector3(104, -4, 1), Vector3(0, 0, -2), 1, 0, 2, plain, 10, 0), nullptr);
    EXPECT_EQ(InstanceOf(entity)->GetDecalLists(), nullptr);
    manager = std::make_unique<DecalManager>();
}

TEST_F(WorldMeshDecalTest, CreateDecalPrefersAChildWhoseBoxTheProjectorMeets)
{
    MeshObject* deck = Deck();
    Entity* parent = Show(deck);
    Entity* child = Show(deck, Vector3(50, 0, 0));
    ASSERT_TRUE(parent->AddChild(child, 0xFFFFFFFFu));

    // Over the child's quad: the child takes it and the parent is not asked.
    Decal* d = world->CreateDecal(parent, child->IGetMatrix().m[3] + Vector3(4, -4, 1), Vector3(0, 0, -2), 1, 0, 2,
                                  plain, 10, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(identity::SerialOf(d->GetEntity()), identity::SerialOf(child));
    EXPECT_EQ(DecalsOn(child), 1u);
    EXPECT_EQ(InstanceOf(parent)->GetDecalLists(), nullptr);
    // Far from the child: the parent is asked.
    d = world->CreateDecal(parent, Vector3(4, -4, 1), Vector3(0, 0, -2), 1, 0, 2, plain, 10, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(identity::SerialOf(d->GetEntity()), identity::SerialOf(parent));
    EXPECT_EQ(DecalsOn(parent), 1u);
    EXPECT_EQ(DecalsOn(child), 1u);
}

TEST_F(WorldMeshDecalTest, TrailsAreNotLaidOnModels)
{
    Entity* model = Show(Deck());
    EXPECT_EQ(world->CreateLandMarkDecal(model, Vector3(0, 0, 0), Vector3(0, 0, 1), 2, 10, variant, nullptr, 1),
              nullptr);
    EXPECT_EQ(manager->GetPoolCount(DECAL_LANDMARK), 0u);
    EXPECT_EQ(world->GetNumLiveDecals(), 0u);
}

} // namespace
} // namespace qlr_test
