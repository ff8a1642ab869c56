// A model's "COLL" chunk read by the engine's physics manager: the geometry
// registered under the model's name with HEAD's reference point, the name
// table handed over whole, the model's reference released with the model,
// and damaged chunks failing the load with nothing left registered.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "models/xob6_fixture.h"
#include "physics/coll_writer.h"
#include "physics/qlr_bulletgeometry.h"
#include "physics/qlr_bulletmanager.h"

namespace qlr_test {
namespace {

class Xob6CollisionTest : public Xob6Test {
protected:
    void SetUp() override
    {
        Xob6Test::SetUp();
        physics = new BulletManager();
        physics->SetCurrent();
        engine.physics = physics;
    }
    void TearDown() override
    {
        // Models let go of their geometry before the manager goes.
        delete object;
        object = nullptr;
        EXPECT_EQ(physics->GetNumGeometries(), 0u);
        engine.physics = nullptr;
        physics->Release();
        Xob6Test::TearDown();
    }
    // The basic model with the names "hull" and "part" and the given
    // collision body; reference point (1, 2, 3).
    static xob6::Model WithCollision(const std::function<void(CollWriter&, uint hull, uint part)>& build)
    {
        xob6::Model m = Basic();
        const uint hull = m.Name("hull"), part = m.Name("part");
        m.reference[0] = 1, m.reference[1] = 2, m.reference[2] = 3;
        CollWriter w;
        build(w, hull, part);
        m.coll = xob6::Bytes(w.bytes.begin(), w.bytes.end());
        return m;
    }
    int Count(const std::string& text) const
    {
        int n = 0;
        for (const std::string& line : Logged(4))
            n += line.find(text) != std::string::npos;
        return n;
    }

    BulletManager* physics = nullptr;
};

TEST_F(Xob6CollisionTest, GeometryIsRegisteredUnderTheModelAndReleasedWithIt)
{
    xob6::Model m = WithCollision([](CollWriter& w, uint hull, uint part) {
        w.Box(hull, part, 32, 64, 16);
        w.Sphere(part, hull, 16);
    });
    ASSERT_TRUE(Load(xob6::Write(m))) << LogText();
    auto* geometry = static_cast<BulletObjectGeometry*>(object->GetGeometry());
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->GetNumElements(), 2u);
    EXPECT_STREQ(geometry->GetElement(0).name.cstr(), "hull");
    EXPECT_STREQ(geometry->GetElement(1).name.cstr(), "part");
    EXPECT_EQ(geometry->GetReferencePoint(), Vector3(1, 2, 3));
    EXPECT_EQ(object->GetReferencePoint(), Vector3(1, 2, 3));
    EXPECT_TRUE(object->GetLOD(0)->IsLoaded()); // the chunks after COLL were read
    EXPECT_EQ(geometry->RefCount(), 1);         // the model's own reference

    // Found by the model's name (any case) and through the object.
    // Each lookup hands out one more reference to the model's geometry.
    ObjectGeometry* byName = physics->GetGeometry(CStr("Models/BOAT.xob"), nullptr);
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(geometry->RefCount(), 2);
    ObjectGeometry* byObject = physics->GetGeometry(CStr("models/other.xob"), object);
    ASSERT_NE(byObject, nullptr);
    EXPECT_EQ(geometry->RefCount(), 3);
    byObject->Release();
    EXPECT_EQ(geometry->RefCount(), 2);
    EXPECT_EQ(byName->GetNumElements(), 2u);

    // A body's reference outlives the model; the last one unregisters.
    object->Unload();
    EXPECT_EQ(object->GetGeometry(), nullptr);
    EXPECT_EQ(object->GetReferencePoint(), Vector3(0, 0, 0));
    EXPECT_EQ(physics->GetNumGeometries(), 1u);
    byName->Release();
    EXPECT_EQ(physics->GetNumGeometries(), 0u);
}

// Exchanging the visual data of a background load moves the geometry to
// the target; the staging object's unload releases the old one.
TEST_F(Xob6CollisionTest, SwapMovesTheGeometryAndTheStagingReleasesTheOld)
{
    ASSERT_TRUE(Load(xob6::Write(WithCollision([](CollWriter& w, uint hull, uint) { w.Sphere(hull, hull, 8); }))));
    ASSERT_NE(object->GetGeometry(), nullptr);

    auto* staging = new MeshObject();
    staging->SetName("models/boat.xob");
    const xob6::Bytes bytes = xob6::Write(WithCollision([](CollWriter& w, uint hull, uint part) {
        w.Box(hull, part, 8, 8, 8);
        w.Box(part, part, 4, 4, 4);
    }));
    CBufferInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_TRUE(staging->Load(&stream)) << LogText();
    EXPECT_EQ(physics->GetNumGeometries(), 2u);
    object->GetSkeleton().Swap(staging->GetSkeleton());
    object->Swap(*staging);
    // The staging object now holds the old geometry: one sphere.
    auto* old = static_cast<ObjectGeometry*>(staging->GetGeometry());
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->GetNumElements(), 1u);
    delete staging;
    EXPECT_EQ(physics->GetNumGeometries(), 1u);
    auto* now = static_cast<ObjectGeometry*>(object->GetGeometry());
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->GetNumElements(), 2u);
    EXPECT_EQ(object->GetReferencePoint(), Vector3(1, 2, 3));
}

// A damaged chunk fails the whole load with one message naming the model;
// nothing stays registered and the object is empty.
TEST_F(Xob6CollisionTest, DamagedChunkFailsTheLoad)
{
    struct Case {
        const char* what;
        void (*build)(CollWriter&, uint hull, uint part);
        const char* reason;
    };
    const Case cases[] = {
        {"name index past the table's end",
         [](CollWriter& w, uint, uint part) { w.Box(part + 1, part, 8, 8, 8); }, "damaged collision geometry"},
        {"material index past the table's end",
         [](CollWriter& w, uint hull, uint part) { w.Box(hull, part + 1, 8, 8, 8); }, "damaged collision geometry"},
        {"element cut short",
         [](CollWriter& w, uint hull, uint part) {
             w.Box(hull, part, 8, 8, 8);
             w.bytes.pop_back();
             w.bytes.pop_back();
         },
         "damaged collision geometry"},
        {"triangle past the vertices",
         [](CollWriter& w, uint hull, uint part) {
             w.Mesh(hull, part, 1);
             w.bytes[w.bytes.size() - 2] = 9; // the last index names vertex 9 of 3
         },
         "damaged collision geometry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.lines.clear();
        EXPECT_FALSE(Load(xob6::Write(WithCollision(c.build))));
        EXPECT_EQ(Count("Cannot load model 'models/boat.xob'"), 1) << LogText();
        EXPECT_EQ(Count(c.reason), 1) << LogText();
        EXPECT_EQ(object->GetGeometry(), nullptr);
        EXPECT_EQ(object->GetNumLODs(), 0u);
        EXPECT_EQ(physics->GetNumGeometries(), 0u);
    }
    // A second COLL chunk is refused and the first one's geometry released.
    log.lines.clear();
    xob6::Model m = WithCollision([](CollWriter& w, uint hull, uint) { w.Sphere(hull, hull, 8); });
    std::vector<xob6::Chunk> chunks = xob6::Chunks(m);
    chunks.insert(chunks.begin() + 2, chunks[1]);
    EXPECT_FALSE(Load(xob6::Assemble(chunks)));
    EXPECT_EQ(Count("second COLL chunk"), 1) << LogText();
    EXPECT_EQ(physics->GetNumGeometries(), 0u);
}

} // namespace
} // namespace qlr_test
