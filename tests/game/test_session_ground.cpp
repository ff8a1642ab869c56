// The session's ground trace: what a unit finds below it in the world it
// stands in, with itself, and with its parts switched off its attached
// entities and the entity it hangs from, left out; and the aim's trace,
// which leaves out the unit and its aim item's entity.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Session/CGame.h"
#include "bridge_fixture.h"
#include "standins/qlr_clipmodelstandin.h"
#include "world/qlr_world.h"
#include "support/identity.h"

namespace {

// A slab whose top face, at the entity's height plus the box's top, stops
// every downward line over the box and reports the slab's surface word.
class SlabModel : public qlr::ClipModelStandIn {
public:
    SlabModel(const qlr::AAB& box, qlr::uint surface) : ClipModelStandIn(box), m_box(box), m_surface(surface) {}
    int ClipMovement(qlr::Entity* entity, qlr::BaseTrace* trace) override
    {
        const qlr::Vector3 at = entity->GetOrigin();
        const float top = at.z + m_box.max.z;
        const qlr::Vector3 a = trace->start;
        const qlr::Vector3 b = trace->end;
        if (!(a.z >= top && b.z < top))
            return 2;
        const float f = (a.z - top) / (a.z - b.z);
        const qlr::Vector3 p = a + (b - a) * f;
        if (p.x < at.x + m_box.min.x || p.x > at.x + m_box.max.x || p.y < at.y + m_box.min.y ||
            p.y > at.y + m_box.max.y || !(f < trace->fraction))
            return 2;
        trace->fraction = f;
        trace->contents = qlr::C_SOLID;
        trace->surfaceFlags = m_surface;
        trace->plane = qlr::MPlane(qlr::Vector3(0.0f, 0.0f, 1.0f), top);
        return 1;
    }

private:
    qlr::AAB m_box;
    qlr::uint m_surface;
};

// A unit made in code that may hang from another as cargo.
class Hanging : public game::GameEntity {
public:
    Hanging() : GameEntity(nullptr, nullptr) {}
    game::GameEntity* GetCargoTransfer() override { return carrier; }
    game::GameEntity* carrier = nullptr;
};

class SessionGround : public bridge_test::BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        world = new qlr::World();
        world->Create(qlr::CStr("ground"), qlr::AAB(-1024, -1024, -1024, 1024, 1024, 1024),
                      qlr::Vector3(64, 64, 64), 0xFFFFFF, nullptr, 0, false);
        world->SetCurrent();
    }
    void TearDown() override
    {
        // The entities let go of their models and leave the world before
        // they go.
        for (auto& e : entities) {
            if (qlr::Entity* parent = e->GetParent())
                parent->RemoveChild(e.get(), true);
            e->SetObject(nullptr, nullptr);
            world->RemoveEntity(e.get());
        }
        entities.clear();
        world->Cleanup();
        qlr::BaseWorld::MakeCurrent(nullptr);
        world->Release();
        BridgeTest::TearDown();
    }
    // A solid slab centred on (x, y) whose top lies `height` above its
    // entity at z; its surface word carries the kind in its top byte.
    Hanging* Slab(const qlr::Vector3& at, float half, float height, int kind)
    {
        models.push_back(std::make_unique<SlabModel>(qlr::AAB(-half, -half, height - 8.0f, half, half, height),
                                                     (qlr::uint(kind) << 24) | 0x41u));
        entities.push_back(std::make_unique<Hanging>());
        Hanging* e = entities.back().get();
        e->SetOrigin(at);
        e->SetObject(models.back().get(), "slab");
        e->SetFlags(qlr::TFL_VISIBLE | qlr::TFL_SOLID);
        e->Update();
        return e;
    }

    qlr::World* world = nullptr;
    std::vector<std::unique_ptr<SlabModel>> models;
    std::vector<std::unique_ptr<Hanging>> entities;
};

} // namespace

TEST_F(SessionGround, TheGroundBelowIsFoundInTheAskersWorldAndNeverTheAskerItself)
{
    bridge_test::StateGame game;
    game::InteractiveSession& session = game;
    Slab(qlr::Vector3(0.0f, 0.0f, 0.0f), 256.0f, 10.0f, 12);
    // The asker's own slab stands above the ground, across the line.
    Hanging* self = Slab(qlr::Vector3(0.0f, 0.0f, 90.0f), 64.0f, 10.0f, 1);
    ASSERT_EQ(identity::SerialOf(self->GetWorld()), identity::SerialOf(world));

    game::InteractiveSession::GroundHit hit;
    ASSERT_TRUE(session.TraceGround(qlr::Vector3(0.0f, 0.0f, 200.0f), qlr::Vector3(0.0f, 0.0f, -100.0f), self,
                                    false, hit));
    EXPECT_NEAR(hit.fraction, 190.0f / 300.0f, 1e-4f);
    EXPECT_NEAR(hit.point.z, 10.0f, 1e-3f);
    EXPECT_EQ(hit.surface, 12) << "the top byte of the surface word";
    EXPECT_FALSE(hit.terrain);

    // Another unit asking meets the first one's slab.
    Hanging* other = Slab(qlr::Vector3(400.0f, 400.0f, 0.0f), 8.0f, 0.0f, 0);
    ASSERT_TRUE(session.TraceGround(qlr::Vector3(0.0f, 0.0f, 200.0f), qlr::Vector3(0.0f, 0.0f, -100.0f), other,
                                    false, hit));
    EXPECT_NEAR(hit.point.z, 100.0f, 1e-3f);
    EXPECT_EQ(hit.surface, 1);

    // Beside every slab nothing is hit and the record is left alone.
    hit.fraction = 0.25f;
    EXPECT_FALSE(session.TraceGround(qlr::Vector3(600.0f, 0.0f, 200.0f), qlr::Vector3(600.0f, 0.0f, -100.0f), self,
                                     false, hit));
    EXPECT_EQ(hit.fraction, 0.25f);
    // Without an asker the session traces its action world; it has none.
    EXPECT_FALSE(session.TraceGround(qlr::Vector3(0.0f, 0.0f, 200.0f), qlr::Vector3(0.0f, 0.0f, -100.0f), nullptr,
                                     false, hit));
}

TEST_F(SessionGround, SwitchingThePartsOffLeavesOutWhatHangsBelowAndTheCarrier)
{
    bridge_test::StateGame game;
    game::InteractiveSession& session = game;
    Slab(qlr::Vector3(0.0f, 0.0f, 0.0f), 256.0f, 0.0f, 13);
    // The unit stands aside; its part (attached below it) and the entity it
    // hangs from both lie across the line.
    Hanging* unit = Slab(qlr::Vector3(300.0f, 0.0f, 0.0f), 8.0f, 0.0f, 0);
    Hanging* part = Slab(qlr::Vector3(0.0f, 0.0f, 50.0f), 32.0f, 0.0f, 1);
    Hanging* carrier = Slab(qlr::Vector3(0.0f, 0.0f, 150.0f), 32.0f, 0.0f, 2);
    ASSERT_TRUE(unit->AddChild(part, 0xFFFFFFFFu));
    ASSERT_EQ(identity::SerialOf(part->GetParent()), unit->GetSerial());
    // Placed relative to the unit, over the line.
    part->SetOrigin(qlr::Vector3(-300.0f, 0.0f, 50.0f));
    part->Update();
    ASSERT_NEAR(part->IGetTranslation().x, 0.0f, 1e-3f);
    ASSERT_NEAR(part->IGetTranslation().z, 50.0f, 1e-3f);
    const qlr::Vector3 from(0.0f, 0.0f, 200.0f), to(0.0f, 0.0f, -100.0f);

    struct Case {
        const char* name;
        Hanging* hangsFrom;
        bool partsOff;
        float ground;
        int surface;
    };
    const Case cases[] = {
        {"not cargo, parts on: the carrier above all", nullptr, false, 150.0f, 2},
        {"cargo, parts on: still the carrier", carrier, false, 150.0f, 2},
        {"not cargo, parts off: the carrier is no part", nullptr, true, 150.0f, 2},
        {"cargo, parts off: carrier and part left out", carrier, true, 0.0f, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unit->carrier = c.hangsFrom;
        game::InteractiveSession::GroundHit hit;
        ASSERT_TRUE(session.TraceGround(from, to, unit, c.partsOff, hit));
        EXPECT_NEAR(hit.point.z, c.ground, 1e-3f);
        EXPECT_EQ(hit.surface, c.surface);
    }
    // With the carrier out of the way the part answers while the parts are on.
    carrier->ClearFlags(qlr::TFL_SOLID);
    unit->carrier = nullptr;
    game::InteractiveSession::GroundHit hit;
    ASSERT_TRUE(session.TraceGround(from, to, unit, false, hit));
    EXPECT_NEAR(hit.point.z, 50.0f, 1e-3f);
    ASSERT_TRUE(session.TraceGround(from, to, unit, true, hit));
    EXPECT_NEAR(hit.point.z, 0.0f, 1e-3f);
}

TEST_F(SessionGround, TheAimMeetsTheEntityAlongTheLineButNeverTheAskerOrItsAimItem)
{
    bridge_test::StateGame game;
    game::InteractiveSession& session = game;
    Hanging* target = Slab(qlr::Vector3(0.0f, 0.0f, 0.0f), 256.0f, 10.0f, 0);
    Hanging* self = Slab(qlr::Vector3(0.0f, 0.0f, 150.0f), 64.0f, 0.0f, 0);
    Hanging* gun = Slab(qlr::Vector3(0.0f, 0.0f, 100.0f), 16.0f, 0.0f, 0);
    const qlr::Vector3 from(0.0f, 0.0f, 200.0f), to(0.0f, 0.0f, -100.0f);

    game::InteractiveSession::AimHit hit;
    ASSERT_TRUE(session.TraceAim(from, to, self, nullptr, hit));
    EXPECT_EQ(identity::SerialOf(hit.entity), gun->GetSerial())
        << "the asker is passed over, not an item that is none";
    EXPECT_NEAR(hit.position.z, 100.0f, 1e-3f);
    ASSERT_TRUE(session.TraceAim(from, to, self, gun, hit));
    EXPECT_EQ(identity::SerialOf(hit.entity), target->GetSerial());
    EXPECT_NEAR(hit.position.z, 10.0f, 1e-3f);

    // Beside every slab nothing is hit and the record is left alone.
    hit.entity = nullptr;
    hit.position = qlr::Vector3(1.0f, 2.0f, 3.0f);
    EXPECT_FALSE(session.TraceAim(qlr::Vector3(600.0f, 0.0f, 200.0f), qlr::Vector3(600.0f, 0.0f, -100.0f), self,
                                  gun, hit));
    EXPECT_EQ(hit.position, qlr::Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(hit.entity, nullptr);
}
