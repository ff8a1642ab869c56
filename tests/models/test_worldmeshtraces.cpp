// Mesh models in the world's traces: a moving trace meets an animated
// model's bone boxes (its answer 1 stops the trace at the bone, 2 lets it
// pass the entity's box, 0 leaves the entity to its box), and a line of
// sight sums the chords through a model's occlusion volumes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "common/qlr_stream.h"
#include "materials/qlr_materialclass.h"
#include "materials/qlr_materialsystem.h"
#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshobject.h"
#include "models/xob6_writer.h"
#include "support/identity.h"
#include "world/bsp_fixture.h"
#include "world/qlr_brush.h"

namespace qlr_test {
namespace {

class SightBlocking : public MaterialClass {
public:
    explicit SightBlocking(MaterialSystem* system) : MaterialClass(system)
    {
        AddVarDef(MaterialVarDef(DVT_FLOAT, "ai_transparency", "2", nullptr, nullptr, nullptr));
    }
    const char* GetName() const override { return "SightBlocking"; }
    bool IsCompatible(const MaterialDescription&) override { return true; }
};

class WorldMeshTraceTest : public BSPWorldTest {
protected:
    void SetUp() override
    {
        BSPWorldTest::SetUp();
        materials = new IMaterialSystem(nullptr);
        materials->SetCurrent();
        for (const char* name : {"wood", "metal"})
            materials->GetMaterial(name); // the registry's reference
        object = new MeshObject();
        object->SetName("models/actor.xob");
        Build8();
    }
    void TearDown() override
    {
        // The model and the materials go while the string pool their
        // names live in is still there.
        for (Entity* e : shown)
            e->SetObject(nullptr, nullptr);
        delete object;
        delete materials;
        BSPWorldTest::TearDown();
    }
    bool Load(const xob6::Model& m)
    {
        const xob6::Bytes bytes = xob6::Write(m);
        CBufferInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
        return object->Load(&stream);
    }
    // A box entity at the origin showing the model, its box the given one.
    BoxEntity* Show(const char* name, uint flags, const Vector3& origin, const AAB& box)
    {
        BoxEntity* e = NewBox(name, flags);
        if (!e || !e->SetObject(object, name))
            return nullptr;
        shown.push_back(e);
        e->SetOrigin(origin);
        e->Place(box);
        return e;
    }
    static MTrace Mover()
    {
        MTrace t;
        t.flags = TRACE_ENTS | TRACE_BONES;
        t.entityMask = TFL_SOLID;
        return t;
    }

    MaterialSystem* materials = nullptr;
    MeshObject* object = nullptr;
    std::vector<Entity*> shown;
};

TEST_F(WorldMeshTraceTest, MovingTracesMeetBoneBoxes)
{
    // Two nodes; a bone box of [-4, 4] on node 0; the model's own box
    // [-1, 1].
    xob6::Model m;
    m.nodes.resize(2);
    m.nodes[0].name = m.Name("Spine");
    m.nodes[0].child = 1;
    m.nodes[1].name = m.Name("Head");
    xob6::Lod lod;
    lod.meshes.push_back(xob6::Quad(m, "wood"));
    xob6::Bone bone(0, 0);
    const float box[6] = {-4, -4, -4, 4, 4, 4};
    std::copy(box, box + 6, bone.box);
    lod.bones.push_back(bone);
    m.lods.push_back(lod);
    ASSERT_TRUE(Load(m));
    BoxEntity* e = Show("actor", TFL_VISIBLE | TFL_SOLID, Vector3(100, 100, 100), AAB(90, 90, 90, 110, 110, 110));
    ASSERT_NE(e, nullptr);
    auto* instance = MeshObjectAnimatedInstance::SafeCast(e->GetInstance());
    ASSERT_NE(instance, nullptr);
    instance->SetFlags(0x60);

    const Vector3 from(10, 100, 100), to(250, 100, 100);
    MTrace hit = Mover();
    EXPECT_TRUE(world->TraceMove(nullptr, from, to, &hit));
    EXPECT_EQ(identity::SerialOf(hit.hitEntity), identity::SerialOf(e));
    EXPECT_NEAR(hit.fraction, 86.0f / 240.0f, 1e-4f); // the bone box's face at x = 96
    EXPECT_EQ(hit.bone, object->GetSkeleton().ExternNodeIndex(0));

    // The bone moved off the line: the model answers 2 and the entity's
    // box does not stop the trace either.
    instance->GetNodeTransform(0).m[3] = Vector3(0, 20, 0);
    MTrace pass = Mover();
    EXPECT_FALSE(world->TraceMove(nullptr, from, to, &pass));
    EXPECT_EQ(pass.fraction, 1.0f);

    // Without bone boxes asked for, the model answers 0 and the world clips
    // the model's own box placed at the entity.
    instance->ClearFlags(0x20);
    MTrace boxed = Mover();
    EXPECT_TRUE(world->TraceMove(nullptr, from, to, &boxed));
    EXPECT_EQ(identity::SerialOf(boxed.hitEntity), identity::SerialOf(e));
    EXPECT_NEAR(boxed.fraction, 89.0f / 240.0f, 1e-3f); // the box clip stops just short
}

TEST_F(WorldMeshTraceTest, LinesOfSightSumTheChordsThroughOcclusionVolumes)
{
    auto* blocking = new SightBlocking(materials);
    ASSERT_TRUE(materials->AddMaterialClass(blocking));
    Material* metal = materials->GetMaterial("metal");
    ASSERT_TRUE(metal->SetMaterialClass(blocking));
    metal->Release();
    xob6::Model m;
    xob6::Lod lod;
    xob6::Mesh mesh = xob6::Quad(m, "metal");
    const float box[6] = {0, 0, 0, 4, 2, 8}; // a volume of centre (2, 1, 4), half-extents (2, 1, 4)
    std::copy(box, box + 6, mesh.box);
    lod.meshes.push_back(mesh);
    m.lods.push_back(lod);
    ASSERT_TRUE(Load(m));
    ASSERT_EQ(object->GetNumOcclusionVolumes(), 1u);
    BoxEntity* cloud = Show("cloud", TFL_VISIBLE | TFL_STATIC | 0x100000, Vector3(100, 100, 100),
                            AAB(100, 100, 100, 104, 102, 108));
    ASSERT_NE(cloud, nullptr);

    // Through the centre along z: the chord of 8 (the world weighs each
    // volume by the segment's length).
    float sum = -1.0f;
    EXPECT_TRUE(world->TraceLine(nullptr, Vector3(102, 101, 10), Vector3(102, 101, 250),
                                 TRACE_ENTS | TRACE_TRANSPARENT_OCCLUDERS, nullptr, &sum, 0));
    EXPECT_NEAR(sum, 8.0f, 1e-3f);
    // Along x, off the centre by half the y half-extent: a chord of
    // 2 * 2 * sqrt(3) / 2.
    EXPECT_TRUE(world->TraceLine(nullptr, Vector3(10, 101.5f, 104), Vector3(250, 101.5f, 104),
                                 TRACE_ENTS | TRACE_TRANSPARENT_OCCLUDERS, nullptr, &sum, 0));
    EXPECT_NEAR(sum, 2.0f * std::sqrt(3.0f), 1e-3f);
}

} // namespace
} // namespace qlr_test
