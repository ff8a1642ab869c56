// The Roridu's capsule at a fixed frame of 1/60 s: a plain capsule opens
// in a second, launches once and stays open, spent; a hacking capsule asks
// the command centre to accept the capture and, accepted, holds the beam
// of Projectile row 13844 from its arm to the point of the centre's
// activator, while a refusal, a centre that does not stand or none closes
// it; released spent it stays open with no charges, otherwise it keeps one
// charge, closes over a second and forgets the building; its save record,
// and a working capsule read back holding its beam again. The launches
// are projectiles of a recording class.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ZeveDed/Bridge/ProjectileClassOf.h"
#include "ZeveDed/Entities/Items/HackSite.h"
#include "ZeveDed/Entities/Items/RoriduCapsule.h"
#include "ZeveDed/Entities/MemorableBuilding.h"
#include "ZeveDed/Entities/Projectiles/Projectile.h"
#include "ZeveDed/Impacts/ProjectileImpactInfo.h"
#include "item_bench.h"
#include "script/qlr_scriptcontext.h"
#include "support/identity.h"
#include "support/memory_save.h"

using namespace item_test;
using game::RoriduCapsule;

namespace {

constexpr double kCapsuleFrame = 1.0 / 60.0;

// What the capsule handed its projectiles, in order.
struct CapsuleCall {
    std::string what; // "launch", "shot", "beam", "advance", "stop"
    int row;
    qlr::Vector3 a;
    qlr::Vector3 b;
};

class CapsuleShot : public game::Projectile {
public:
    CapsuleShot(const qlr::Class* cls, const qlr::EntitySource* source) : Projectile(cls, source)
    {
        Made().emplace_back(this);
    }
    void Launch(const game::LaunchRecord& launch, const ProjectileImpactInfo* info) override
    {
        m_info = info;
        Note("launch", launch.Origin, launch.EndPoint);
    }
    void AddShot(const game::LaunchRecord& launch) override { Note("shot", launch.Origin, launch.EndPoint); }
    void SetBeam(const qlr::Vector3& start, const qlr::Vector3& end) override { Note("beam", start, end); }
    void AdvanceStream(game::GameEntity*, float amount) override
    {
        Note("advance", qlr::Vector3(amount, 0.0f, 0.0f), qlr::Vector3(0.0f, 0.0f, 0.0f));
    }
    bool Stop() override
    {
        Note("stop", qlr::Vector3(0.0f, 0.0f, 0.0f), qlr::Vector3(0.0f, 0.0f, 0.0f));
        return false;
    }
    void Note(const char* what, const qlr::Vector3& a, const qlr::Vector3& b)
    {
        const CProjectileTemplate* row = m_info ? m_info->templateRow : nullptr;
        Log().push_back({what, row ? row->ID : -1, a, b});
    }
    static std::vector<CapsuleCall>& Log()
    {
        static std::vector<CapsuleCall> log;
        return log;
    }
    static std::vector<qlr::EntityRef>& Made()
    {
        static std::vector<qlr::EntityRef> made;
        return made;
    }
    static int Count(const char* what)
    {
        int n = 0;
        for (const CapsuleCall& call : Log())
            n += call.what == what;
        return n;
    }
};

using CapsuleShotClass = ProjectileClassOf<CapsuleShot, GameEntityClass>;

// A command centre as the capsule sees it: its state word, whether it
// accepts a capture (and who asked), its hack offsets and its activator.
class FakeCentre : public game::GameEntity, public game::MemorableBuilding, public game::HackSite {
public:
    FakeCentre() : GameEntity(nullptr, nullptr) {}
    int GetBuildingType() const override { return 1; }
    int GetBuildingTemplateId() const override { return 0; }
    int GetBuildingState() const override { return state; }
    float GetFullRepairMinutes() const override { return 0.0f; }
    void RestoreFromMemory(float, bool, bool, int) override {}
    bool AcceptCapture(qlr::Instance* unit, qlr::Instance*, int itemId) override
    {
        asked.push_back({dynamic_cast<game::GameEntity*>(unit), itemId});
        return accepts;
    }
    qlr::Vector3 GetHackOffsets() const override { return offsets; }
    GameEntity* GetActivator() override { return &activator; }

    int state = 2;
    bool accepts = true;
    qlr::Vector3 offsets = qlr::Vector3(10.0f, 20.0f, 30.0f);
    game::GameEntity activator{nullptr, nullptr};
    std::vector<std::pair<game::GameEntity*, int>> asked;
};

// Projectile rows 13844 (the beam) and 320 (the plain capsule's launch),
// both of Type 1; capsules 985 (launches 320 from Equipment row 66, one
// charge) and 986 (hacks, Equipment row 67, one charge).
std::map<std::string, Rows> CapsuleRows()
{
    std::map<std::string, Rows> rows = ItemRows();
    rows["Projectile"][13844] = {{"Type", 1}};
    rows["Projectile"][320] = {{"Type", 1}};
    rows["Equipment"][66] = {{"Count", 1}};
    rows["Equipment"][67] = {{"Count", 1}, {"Hacking", 1.0f}};
    rows["Item"][985] = {{"Projectile", 320}, {"Equipment", 66}, {"Visible", 1.0f}};
    rows["Item"][986] = {{"Equipment", 67}, {"Visible", 1.0f}};
    return rows;
}

class CapsuleTest : public ItemTest {
protected:
    void SetUp() override
    {
        ItemTest::SetUp();
        if (HasFatalFailure())
            return;
        Store(CapsuleRows());
        auto* cls = new CapsuleShotClass(context, "CapsuleShot", CapsuleShotClass::NATIVE_SIZE, nullptr);
        ASSERT_TRUE(context->AddClass(cls, 0));
        GetImpactManager()->Init(*store, nullptr);
        for (int row : {13844, 320}) {
            const ProjectileImpactInfo* info = GetImpactManager()->GetProjectileInfo(row);
            ASSERT_NE(info, nullptr) << row;
            const_cast<ProjectileImpactInfo*>(info)->scriptClass = cls;
        }
        CapsuleShot::Log().clear();
        world->UpdateTimer(kCapsuleFrame, 0.0);
        // The activator stands at (1000, 0, 0) facing +y: its axes are y,
        // -x and z.
        qlr::Matrix43 m(qlr::Matrix33::RotationZ(90.0f), qlr::Vector3(1000.0f, 0.0f, 0.0f));
        centre.activator.ISetMatrix(m);
        game.commandCenter = &centre;
        // Known to the scripts, as the game's entities are.
        qlr::ScriptContext::RegisterInstance(&centre);
    }
    void TearDown() override
    {
        qlr::ScriptContext::UnregisterInstance(&centre);
        game.commandCenter = nullptr;
        DeleteParts();
        for (qlr::EntityRef& shot : CapsuleShot::Made())
            if (qlr::Entity* entity = shot.Get(); entity && !entity->IsDeleted())
                entity->Delete();
        CapsuleShot::Made().clear();
        ItemTest::TearDown();
    }
    // A capsule of the scripts' class and the Item row, held by the holder
    // (none: by nobody).
    RoriduCapsule* MakeCapsule(int item) { return MakeCapsule(item, &holder); }
    RoriduCapsule* MakeCapsule(int item, FakeHolder* by)
    {
        auto* capsule = Make<RoriduCapsule>("RoriduCapsule");
        if (!capsule)
            return nullptr;
        if (by) {
            capsule->SetOwner(by);
            capsule->SetOwnerPlayer(by->owner);
        }
        capsule->SetItem(item, true);
        return capsule;
    }
    static void Run(RoriduCapsule& capsule, int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            capsule.Simulate(false);
    }
    // A hacking capsule aimed at the centre and opened until it is working
    // (or closing).
    RoriduCapsule* OpenHacking(FakeHolder* by)
    {
        RoriduCapsule* capsule = MakeCapsule(986, by);
        if (!capsule)
            return nullptr;
        capsule->SetGearTarget(&centre);
        capsule->SetTrigger(true, false, false);
        Run(*capsule, 61);
        return capsule;
    }
    std::vector<unsigned char> Write(RoriduCapsule& capsule)
    {
        MemorySave save;
        EXPECT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { capsule.Serialize(out); }));
        return save.Bytes();
    }
    bool Read(RoriduCapsule& capsule, const std::vector<unsigned char>& bytes)
    {
        MemorySave save;
        save.SetBytes(bytes);
        bool failed = false;
        const bool loaded = save.Load([&](qlr::SerializeInputAdapter& in) {
            capsule.Serialize(in);
            failed = in.HasReadError();
        });
        return loaded && !failed;
    }

    FakeHolder holder;
    FakeCentre centre;
};

TEST_F(CapsuleTest, APlainCapsuleOpensInASecondLaunchesOnceAndStaysOpenSpent)
{
    RoriduCapsule* capsule = MakeCapsule(985);
    ASSERT_NE(capsule, nullptr) << LogText();
    EXPECT_FALSE(capsule->HasCapsuleFlag(RoriduCapsule::CAPSULE_HACKING));
    EXPECT_EQ(capsule->GetAmmo(), 1);
    EXPECT_TRUE(capsule->IsGearActive());
    capsule->SetTrigger(true, false, false);
    EXPECT_EQ(capsule->GetCapsuleState(), RoriduCapsule::OPENING);
    EXPECT_TRUE(capsule->IsDeployed());
    Run(*capsule, 30);
    EXPECT_NEAR(capsule->GetOpening(), 0.5f, 1e-4f);
    EXPECT_EQ(CapsuleShot::Count("launch"), 0) << "not before it is open";
    Run(*capsule, 31);
    EXPECT_EQ(CapsuleShot::Count("launch"), 1);
    EXPECT_EQ(CapsuleShot::Log()[0].row, 320);
    EXPECT_EQ(capsule->GetCapsuleState(), RoriduCapsule::SPENT);
    EXPECT_TRUE(capsule->HasCapsuleFlag(RoriduCapsule::CAPSULE_SPENT));
    EXPECT_EQ(capsule->GetAmmo(), 0);
    EXPECT_FALSE(capsule->IsGearActive());
    EXPECT_FALSE(capsule->IsDeployed());
    // Spent, it stays open and does nothing more.
    capsule->SetTrigger(true, false, false);
    Run(*capsule, 120);
    EXPECT_EQ(capsule->GetCapsuleState(), RoriduCapsule::SPENT);
    EXPECT_EQ(capsule->GetOpening(), 1.0f);
    EXPECT_EQ(CapsuleShot::Count("launch"), 1);
}

TEST_F(CapsuleTest, AHackingCapsuleHoldsItsBeamOnlyWhileTheCentreAcceptsTheCapture)
{
    struct Case {
        const char* what;
        bool centre;
        int state;
        bool accepts;
        bool working;
    };
    const Case cases[] = {
        {"accepted", true, 2, true, true},
        {"refused", true, 2, false, false},
        {"a centre under construction", true, 5, true, false},
        {"no centre", false, 2, true, false},
    };
    // The hack point: the activator's position and 10, 20, 30 along its
    // axes (y, -x, z).
    const qlr::Vector3 point(1000.0f - 20.0f, 10.0f, 30.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CapsuleShot::Log().clear();
        centre.state = c.state;
        centre.accepts = c.accepts;
        centre.asked.clear();
        game.commandCenter = c.centre ? &centre : nullptr;
        RoriduCapsule* capsule = MakeCapsule(986);
        ASSERT_NE(capsule, nullptr) << LogText();
        EXPECT_TRUE(capsule->HasCapsuleFlag(RoriduCapsule::CAPSULE_HACKING));
        capsule->SetGearTarget(&centre);
        EXPECT_EQ(identity::SerialOf(capsule->GetHackTarget()), identity::SerialOf(&centre));
        EXPECT_NEAR(capsule->GetHackPoint().x, point.x, 1e-3f);
        EXPECT_NEAR(capsule->GetHackPoint().y, point.y, 1e-3f);
        EXPECT_NEAR(capsule->GetHackPoint().z, point.z, 1e-3f);
        capsule->SetTrigger(true, false, false);
        Run(*capsule, 61);
        EXPECT_EQ(centre.asked.size(), c.centre && c.state == 2 ? 1u : 0u);
        if (!centre.asked.empty()) {
            EXPECT_EQ(identity::SerialOf(centre.asked[0].first), identity::SerialOf(&holder));
            EXPECT_EQ(centre.asked[0].second, 986);
        }
        if (c.working) {
            EXPECT_EQ(capsule->GetCapsuleState(), RoriduCapsule::WORKING);
            EXPECT_TRUE(capsule->HasCapsuleFlag(RoriduCapsule::CAPSULE_BEAM));
            EXPECT_FALSE(capsule->HasCapsuleFlag(RoriduCapsule::CAPSULE_ARM_IDLE));
            ASSERT_NE(capsule->GetBeam(), nullptr);
            // Spawned toward the hack point and given the shot, then held
            // from the arm each frame.
            ASSERT_GE(CapsuleShot::Log().size(), 2u);
            EXPECT_EQ(CapsuleShot::Log()[0].what, "launch");
            EXPECT_EQ(CapsuleShot::Log()[0].row, RoriduCapsule::BEAM_ROW);
            EXPECT_EQ(CapsuleShot::Log()[1].what, "shot");
            EXPECT_EQ(CapsuleShot::Log()[1].b, capsule->GetHackPoint());
            CapsuleShot::Log().clear();
            Run(*capsule, 1);
            ASSERT_EQ(CapsuleShot::Log().size(), 2u);
            EXPECT_EQ(CapsuleShot::Log()[0].what, "beam");
            EXPECT_EQ(CapsuleShot::Log()[0].a, qlr::Vector3(32.0f, 0.0f, 0.0f)) << "32 along the first axis";
            EXPECT_EQ(CapsuleShot::Log()[0].b, capsule->GetHackPoint());
            EXPECT_EQ(CapsuleShot::Log()[1].what, "advance");
            EXPECT_NEAR(CapsuleShot::Log()[1].a.x, 1.0f / 60.0f, 1e-6f);
            EXPECT_EQ(capsule->GetCapsuleState(), RoriduCapsule::WORKING) << "it stays working";
            // Engaged, the arm is idle and ready (its rest frames kept only
            // before the beam); disengaged, no longer ready.
            capsule->Engage();
            EXPECT_TRUE(capsule->HasCapsuleFlag(RoriduCapsule::CAPSULE_ARM_IDLE));
            EXPECT_TRUE(capsule->HasCapsuleFlag(RoriduCapsule::CAPSULE_ARM_READY));
            capsule->Disengage();
            EXPECT_FALSE(capsule->HasCapsuleFlag(RoriduCapsule::CAPSULE_ARM_READY));
        } else {
            EXPECT_NE(capsule->GetCapsuleState(), RoriduCapsule::WORKING);
            EXPECT_EQ(capsule->GetBeam(), nullptr);
            EXPECT_EQ(CapsuleShot::Count("launch"), 0);
            Run(*capsule, 61);
            EXPECT_EQ(capsule->GetCapsuleState(), RoriduCapsule::CLOSED);
            EXPECT_EQ(capsule->GetHackTarget(), nullptr) << "closed, it forgets the building";
        }
    }
}

TEST_F(CapsuleTest, AHackGivenUpWhileOpeningClosesTheCapsule)
{
    RoriduCapsule* capsule = MakeCapsule(986);
    ASSERT_NE(capsule, nullptr) << LogText();
    capsule->SetGearTarget(&centre);
    capsule->SetTrigger(true, false, false);
    Run(*capsule, 20);
    centre.state = 8;
    Run(*capsule, 1);
    EXPECT_EQ(capsule->GetCapsuleState(), RoriduCapsule::CLOSING);
    EXPECT_TRUE(centre.asked.empty());
}

TEST_F(CapsuleTest, ReleasedSpentTheCapsuleStaysOpenOtherwiseItClosesWithACharge)
{
    for (const bool spent : {true, false}) {
        SCOPED_TRACE(spent);
        CapsuleShot::Log().clear();
        RoriduCapsule* capsule = OpenHacking(&holder);
        ASSERT_NE(capsule, nullptr) << LogText();
        ASSERT_EQ(capsule->GetCapsuleState(), RoriduCapsule::WORKING);
        qlr::EntityRef beam(capsule->GetBeam());
        ASSERT_NE(beam.Get(), nullptr);
        capsule->SetAmmo(0);
        capsule->ReleaseTrigger(spent);
        EXPECT_EQ(CapsuleShot::Count("stop"), 1);
        EXPECT_EQ(capsule->GetBeam(), nullptr);
        EXPECT_TRUE(beam.Get() == nullptr || beam.Get()->IsDeleted()) << "the beam is deleted";
        EXPECT_EQ(capsule->HasCapsuleFlag(RoriduCapsule::CAPSULE_SPENT), spent);
        EXPECT_EQ(capsule->GetAmmo(), spent ? 0 : 1);
        EXPECT_EQ(capsule->IsGearActive(), !spent);
        EXPECT_EQ(capsule->GetOpening(), 1.0f);
        Run(*capsule, 30);
        if (spent) {
            EXPECT_EQ(capsule->GetCapsuleState(), RoriduCapsule::SPENT);
            EXPECT_EQ(capsule->GetOpening(), 1.0f) << "it stays open";
            Run(*capsule, 60);
            EXPECT_EQ(capsule->GetCapsuleState(), RoriduCapsule::SPENT);
            EXPECT_EQ(identity::SerialOf(capsule->GetHackTarget()), identity::SerialOf(&centre));
        } else {
            EXPECT_EQ(capsule->GetCapsuleState(), RoriduCapsule::CLOSING);
            EXPECT_NEAR(capsule->GetOpening(), 0.5f, 1e-4f);
            Run(*capsule, 31);
            EXPECT_EQ(capsule->GetCapsuleState(), RoriduCapsule::CLOSED);
            EXPECT_EQ(capsule->GetHackTarget(), nullptr);
        }
    }
}

TEST_F(CapsuleTest, TheSaveRecordReadsBackByteForByteAndAWorkingHackHoldsItsBeamAgain)
{
    // Held by nobody, the building forgotten, the point kept (a reference
    // into a save names an entity of that save).
    RoriduCapsule* capsule = OpenHacking(nullptr);
    ASSERT_NE(capsule, nullptr) << LogText();
    ASSERT_EQ(capsule->GetCapsuleState(), RoriduCapsule::WORKING);
    capsule->SetGearTarget(nullptr);
    const std::vector<unsigned char> bytes = Write(*capsule);

    CapsuleShot::Log().clear();
    RoriduCapsule* back = MakeCapsule(985, nullptr);
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(Read(*back, bytes)) << LogText();
    EXPECT_EQ(back->GetCapsuleState(), RoriduCapsule::WORKING);
    EXPECT_EQ(back->GetCapsuleFlags(), capsule->GetCapsuleFlags());
    EXPECT_EQ(back->GetOpening(), 1.0f);
    EXPECT_EQ(back->GetHackPoint(), capsule->GetHackPoint());
    EXPECT_EQ(back->GetHackTarget(), nullptr);
    EXPECT_EQ(back->GetAmmo(), capsule->GetAmmo());
    ASSERT_NE(back->GetBeam(), nullptr) << "the beam is started again";
    EXPECT_EQ(CapsuleShot::Count("launch"), 1);
    EXPECT_EQ(Write(*back), bytes);

    // Cut short, the record is refused and the capsule keeps its state.
    RoriduCapsule* fresh = MakeCapsule(985, nullptr);
    ASSERT_NE(fresh, nullptr);
    const std::vector<unsigned char> before = Write(*fresh);
    std::vector<unsigned char> cut(bytes.begin(), bytes.end() - 30);
    EXPECT_FALSE(Read(*fresh, cut));
    EXPECT_EQ(Write(*fresh), before);
}

} // namespace
