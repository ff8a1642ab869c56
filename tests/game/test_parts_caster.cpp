// The projectile caster part: its set-up, a streaming caster feeding one
// kept projectile at "repeat" shots a second, single shots as deferred calls
// that do not exclude one another, the emission point, deactivation, the
// warnings of a caster without a row or without "repeat", and its save
// record after the part record.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Bridge/GameEntityClass.h"
#include "ZeveDed/Bridge/ProjectileClassOf.h"
#include "ZeveDed/Entities/Parts/ProjectileCaster.h"
#include "ZeveDed/Entities/Projectiles/Projectile.h"
#include "ZeveDed/Entities/Projectiles/ProjectileLaser.h"
#include "ZeveDed/Impacts/ImpactManager.h"
#include "ZeveDed/Impacts/ProjectileImpactInfo.h"
#include "ZeveDed/Shell/Framework.h"
#include "interactive_bench.h"
#include "support/identity.h"
#include "support/impact_rows.h"
#include "support/memory_save.h"

using namespace interactive_test;

namespace {

using game::ProjectileCaster;

// What the casters' projectiles were handed, across the projectiles made.
struct ShotLog {
    int streams = 0;
    int rockets = 0;
    int stops = 0;
    std::vector<game::LaunchRecord> shots;
    std::vector<game::LaunchRecord> launches;
    std::vector<std::pair<unsigned, float>> advances;
    std::vector<qlr::EntityRef> made;
};
ShotLog g_shots;

// A continuous projectile that notes its shots, steps and stop.
class CasterStream : public game::Projectile {
public:
    CasterStream(const qlr::Class* cls, const qlr::EntitySource* source) : Projectile(cls, source)
    {
        ++g_shots.streams;
        g_shots.made.emplace_back(this);
    }
    void AddShot(const game::LaunchRecord& launch) override { g_shots.shots.push_back(launch); }
    void AdvanceStream(game::GameEntity* holder, float amount) override
    {
        g_shots.advances.push_back({identity::SerialOf(holder), amount});
    }
    bool Stop() override
    {
        ++g_shots.stops;
        return true;
    }
    bool IsContinuous() override { return true; }
};

// A projectile that flies on its own and notes its launch.
class CasterRocket : public game::Projectile {
public:
    CasterRocket(const qlr::Class* cls, const qlr::EntitySource* source) : Projectile(cls, source)
    {
        ++g_shots.rockets;
        g_shots.made.emplace_back(this);
    }
    void Launch(const game::LaunchRecord& launch, const ProjectileImpactInfo*) override
    {
        g_shots.launches.push_back(launch);
    }
};

using StreamClass = ProjectileClassOf<CasterStream, GameEntityClass>;
using RocketClass = ProjectileClassOf<CasterRocket, GameEntityClass>;

// Rows: 31 a tracer (Type 1, streams), 32 a laser (Type 2, streams), 33 a
// rocket (Type 3), all three of the recording classes; 35 a laser of the
// game's own laser class.
constexpr int kTracer = 31;
constexpr int kLaser = 32;
constexpr int kRocket = 33;
constexpr int kGameLaser = 35;

class CasterTest : public InteractiveTest {
protected:
    std::string ExtraKeys() const override
    {
        return "<key name=\"component\" type=\"int\"/><key name=\"offset\" type=\"vector\"/>"
               "<key name=\"range\" type=\"float\"/><key name=\"repeat\" type=\"float\"/>"
               "<key name=\"projectile\" type=\"int\"/><key name=\"perish\" type=\"int\"/>";
    }
    std::string Script() const override
    {
        return "int emits;\n"
               "class RecordingCaster extends ProjectileCaster\n{\n"
               "    void OnProjectileEmit() { emits = emits + 1; }\n}\n";
    }
    void SetUp() override
    {
        InteractiveTest::SetUp();
        if (HasFatalFailure())
            return;
        g_shots = ShotLog();
        impact_rows::ImpactTables set;
        impact_rows::EmptyDummyTexts(set);
        set["Component"][95] = {};
        set["ProjectileType"][1] = {{"IsStream", 1.0f}};
        set["ProjectileType"][2] = {{"IsStream", 1.0f}};
        set["ProjectileType"][3] = {};
        set["Projectile"][kTracer] = impact_rows::Projectile({{"Type", 1}});
        set["Projectile"][kLaser] = impact_rows::Projectile({{"Type", 2}});
        set["Projectile"][kRocket] = impact_rows::Projectile({{"Type", 3}});
        set["Projectile"][kGameLaser] = impact_rows::Projectile({{"Type", 2}});
        Store(set.tables, set.texts);
        framework = CreateFramework(nullptr);
        ASSERT_NE(GetImpactManager(), nullptr);
        GetImpactManager()->Init(*store, context);
        // The rows spawn the recording classes.
        auto* stream = new StreamClass(context, "CasterStream", StreamClass::NATIVE_SIZE, nullptr);
        auto* rocket = new RocketClass(context, "CasterRocket", RocketClass::NATIVE_SIZE, nullptr);
        ASSERT_TRUE(context->AddClass(stream, 0));
        ASSERT_TRUE(context->AddClass(rocket, 0));
        for (int row : {kTracer, kLaser, kRocket}) {
            const ProjectileImpactInfo* info = GetImpactManager()->GetProjectileInfo(row);
            ASSERT_NE(info, nullptr) << row;
            const_cast<ProjectileImpactInfo*>(info)->scriptClass = row == kRocket ? static_cast<qlr::Class*>(rocket)
                                                                                 : static_cast<qlr::Class*>(stream);
        }
    }
    void TearDown() override
    {
        for (ProjectileCaster* part : made)
            if (!part->IsDeleted())
                part->Delete();
        made.clear();
        game.deferred.FlushAllCalls();
        for (qlr::EntityRef& ref : g_shots.made)
            if (qlr::Entity* entity = ref.Get())
                entity->Delete();
        g_shots = ShotLog();
        ShutdownFramework();
        InteractiveTest::TearDown();
    }
    // A caster of the recording class at (10, 20, 30) looking along +y.
    ProjectileCaster* MakeCaster(const std::string& keys)
    {
        qlr::EntityData* data = LoadEntities("$ent Component gun {\n coords \"10 20 30\"\n angle \"0\"\n" + keys + "}\n");
        if (!data)
            return nullptr;
        world->SetCurrent();
        auto* part = dynamic_cast<ProjectileCaster*>(
            manager->CreateEntity(nullptr, data->GetEntity(0), qlr::CStr("RecordingCaster")));
        if (!part)
            return nullptr;
        made.push_back(part);
        qlr::Matrix43 m(true);
        m.m[0] = qlr::Vector3(0.0f, 1.0f, 0.0f);
        m.m[1] = qlr::Vector3(-1.0f, 0.0f, 0.0f);
        m.m[2] = qlr::Vector3(0.0f, 0.0f, 1.0f);
        m.m[3] = qlr::Vector3(10.0f, 20.0f, 30.0f);
        part->SetMatrix(m);
        part->Update();
        return part;
    }
    void Frames(ProjectileCaster& part, int count)
    {
        for (int i = 0; i < count; ++i) {
            world->UpdateTimer(0.0625, 0.0);
            part.EOnFrame(nullptr, 0);
        }
    }

    Framework* framework = nullptr;
    std::vector<ProjectileCaster*> made;
};

TEST_F(CasterTest, AStreamingCasterFeedsOneProjectileAtItsRepeat)
{
    ProjectileCaster* caster = MakeCaster(" projectile \"31\"\n repeat \"4\"\n range \"100\"\n offset \"0 0 2\"\n");
    ASSERT_NE(caster, nullptr) << LogText();
    EXPECT_TRUE(caster->Streams());
    caster->Start();
    EXPECT_TRUE(caster->IsStarted());
    EXPECT_TRUE(caster->GetEventMask() & qlr::EV_FRAME);
    EXPECT_EQ(g_shots.shots.size(), 0u) << "nothing before the frame";

    // A second in steps of 1/16 s: the first shot at once, then one every
    // quarter second, all to one projectile advanced every frame.
    Frames(*caster, 16);
    EXPECT_EQ(g_shots.streams, 1);
    EXPECT_EQ(g_shots.rockets, 0);
    ASSERT_EQ(g_shots.shots.size(), 4u);
    EXPECT_EQ(IntOf("emits"), 1) << "only the emission that made the stream";
    ASSERT_EQ(g_shots.advances.size(), 16u);
    EXPECT_EQ(g_shots.advances.front().first, identity::SerialOf(caster));
    EXPECT_FLOAT_EQ(g_shots.advances.front().second, 0.0625f);
    for (const game::LaunchRecord& shot : g_shots.shots) {
        EXPECT_EQ(shot.Origin, qlr::Vector3(10.0f, 20.0f, 32.0f)) << "the offset along the third axis";
        EXPECT_EQ(shot.EndPoint, qlr::Vector3(10.0f, 120.0f, 32.0f));
        EXPECT_EQ(shot.Direction, qlr::Vector3(0.0f, 1.0f, 0.0f));
        EXPECT_EQ(shot.Extra, qlr::Vector3(0.0f, 0.0f, 0.0f));
        EXPECT_FLOAT_EQ(shot.DamageValue, 1.0f);
    }
    ASSERT_NE(caster->GetStream(), nullptr);

    // Stop lets the stream go.
    caster->Stop();
    EXPECT_EQ(g_shots.stops, 1);
    EXPECT_EQ(caster->GetStream(), nullptr);
    EXPECT_FALSE(caster->IsStarted());
    EXPECT_FLOAT_EQ(caster->GetProgress(), 0.0f);
    EXPECT_FALSE(caster->GetEventMask() & qlr::EV_FRAME);
}

TEST_F(CasterTest, TheGamesLaserIsKeptShownAlongTheCastersAxisAndLetGo)
{
    ProjectileCaster* caster = MakeCaster(" projectile \"35\"\n repeat \"2\"\n range \"200\"\n offset \"0 0 2\"\n");
    ASSERT_NE(caster, nullptr) << LogText();
    caster->Start();
    Frames(*caster, 1);
    auto* laser = dynamic_cast<game::ProjectileLaser*>(caster->GetStream());
    ASSERT_NE(laser, nullptr) << LogText();
    EXPECT_TRUE(laser->IsActive());
    EXPECT_EQ(laser->GetStart(), qlr::Vector3(10.0f, 20.0f, 32.0f));
    EXPECT_EQ(laser->GetDir(), qlr::Vector3(0.0f, 1.0f, 0.0f));
    const unsigned serial = identity::SerialOf(laser);
    Frames(*caster, 8);
    EXPECT_EQ(identity::SerialOf(caster->GetStream()), serial) << "one beam for every shot";
    caster->Stop();
    EXPECT_EQ(caster->GetStream(), nullptr);
    EXPECT_FALSE(caster->IsStarted());
}

TEST_F(CasterTest, SingleShotsAreDeferredAndNeverExcludeOneAnother)
{
    struct Case {
        const char* what;
        int row;
        int rockets;
        int streams;
        std::size_t shots;
    };
    const Case cases[] = {
        {"rockets: three projectiles", kRocket, 3, 0, 0},
        {"a laser: one kept projectile fed three shots", kLaser, 0, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_shots.rockets = g_shots.streams = 0;
        g_shots.shots.clear();
        g_shots.launches.clear();
        ProjectileCaster* caster = MakeCaster(" projectile \"" + std::to_string(c.row) + "\"\n repeat \"2\"\n");
        ASSERT_NE(caster, nullptr) << LogText();
        const int before = IntOf("emits");
        caster->FireOnce();
        caster->FireOnce();
        caster->FireOnce();
        EXPECT_EQ(game.deferred.GetCallCount(), 3u);
        EXPECT_EQ(g_shots.rockets + g_shots.streams, 0) << "nothing before the calls run";
        game.deferred.Execute();
        EXPECT_EQ(g_shots.rockets, c.rockets);
        EXPECT_EQ(g_shots.streams, c.streams);
        EXPECT_EQ(g_shots.shots.size(), c.shots);
        EXPECT_EQ(IntOf("emits") - before, 3);
        // Range 0: a shot one unit long from the caster's origin.
        const game::LaunchRecord& shot = c.rockets ? g_shots.launches.back() : g_shots.shots.back();
        EXPECT_EQ(shot.Origin, qlr::Vector3(10.0f, 20.0f, 30.0f));
        EXPECT_EQ(shot.EndPoint, qlr::Vector3(10.0f, 21.0f, 30.0f));
    }

    // A caster that goes takes its waiting shots with it.
    ProjectileCaster* gone = MakeCaster(" projectile \"33\"\n");
    gone->FireOnce();
    gone->Delete();
    EXPECT_EQ(game.deferred.GetCallCount(), 0u);
}

TEST_F(CasterTest, AWorldPointMovesLaterEmissionsButNotTheStreamedShots)
{
    ProjectileCaster* caster = MakeCaster(" projectile \"31\"\n repeat \"4\"\n range \"10\"\n");
    ASSERT_NE(caster, nullptr) << LogText();
    caster->EmitOnceAt(qlr::Vector3(100.0f, 200.0f, 300.0f));
    game.deferred.Execute();
    ASSERT_EQ(g_shots.shots.size(), 1u);
    EXPECT_EQ(g_shots.shots[0].Origin, qlr::Vector3(100.0f, 200.0f, 300.0f));
    EXPECT_EQ(g_shots.shots[0].EndPoint, qlr::Vector3(100.0f, 210.0f, 300.0f));
    caster->Emit();
    EXPECT_EQ(g_shots.shots.back().Origin, qlr::Vector3(100.0f, 200.0f, 300.0f)) << "the point stays";
    caster->Start();
    Frames(*caster, 4);
    EXPECT_EQ(g_shots.shots.back().Origin, qlr::Vector3(10.0f, 20.0f, 30.0f)) << "streamed from the offset";
    EXPECT_EQ(g_shots.streams, 1);
}

TEST_F(CasterTest, StartWithoutARowOrWithoutRepeatAndDeactivation)
{
    // The warning names the caster.
    ProjectileCaster* bare = MakeCaster("");
    ASSERT_NE(bare, nullptr) << LogText();
    bare->Start();
    EXPECT_NE(LogText().find("!!! Calls ProjectileCaster::Start() \"gun\" with no Projectile Template."),
              std::string::npos)
        << LogText();
    EXPECT_FALSE(bare->IsStarted());
    EXPECT_FALSE(bare->GetEventMask() & qlr::EV_FRAME);
    bare->Emit();
    EXPECT_EQ(IntOf("emits"), 0) << "no row: no emission and no event";

    // A streaming row without "repeat": warned at set-up; started, only the
    // first shot.
    ProjectileCaster* still = MakeCaster(" projectile \"31\"\n");
    EXPECT_NE(LogText().find("!!! ProjectileCaster \"gun\" does not have \"repeat\" value set, while streaming "
                             "projectile used."),
              std::string::npos)
        << LogText();
    still->Start();
    Frames(*still, 8);
    EXPECT_EQ(g_shots.shots.size(), 1u);

    // A caster that does not stream fires once on Start and stays stopped.
    ProjectileCaster* once = MakeCaster(" projectile \"33\"\n");
    once->Start();
    EXPECT_FALSE(once->IsStarted());
    EXPECT_EQ(game.deferred.GetCallCount(), 1u);
    game.deferred.Execute();
    EXPECT_EQ(g_shots.rockets, 1);

    // Deactivation stops a started caster and keeps it started; activation
    // starts it again. A deactivated caster starts without frame events.
    ProjectileCaster* caster = MakeCaster(" projectile \"31\"\n repeat \"4\"\n");
    caster->Start();
    Frames(*caster, 1);
    ASSERT_NE(caster->GetStream(), nullptr);
    caster->Deactivate();
    EXPECT_EQ(caster->GetStream(), nullptr);
    EXPECT_TRUE(caster->IsStarted());
    EXPECT_FALSE(caster->GetEventMask() & qlr::EV_FRAME);
    caster->Start();
    EXPECT_FALSE(caster->GetEventMask() & qlr::EV_FRAME);
    caster->Activate();
    EXPECT_TRUE(caster->GetEventMask() & qlr::EV_FRAME);
    EXPECT_TRUE(caster->IsStarted());
}

// The caster written, read into a fresh one, and written again.
class CasterSaveTest : public CasterTest {
protected:
    std::vector<unsigned char> Write(const std::function<void(qlr::SerializeOutputAdapter&)>& write)
    {
        MemorySave save;
        EXPECT_TRUE(save.Save(write));
        return save.Bytes();
    }
    bool Read(ProjectileCaster* part, const std::vector<unsigned char>& bytes)
    {
        MemorySave save;
        save.SetBytes(bytes);
        bool failed = false;
        const bool loaded = save.Load([&](qlr::SerializeInputAdapter& in) {
            part->Serialize(in);
            failed = in.HasReadError();
        });
        return loaded && !failed;
    }
};

TEST_F(CasterSaveTest, TheRecordFollowsThePartRecordAndAStartedCasterStartsAgain)
{
    const auto layout = [this](ProjectileCaster* part, bool started, float range, float progress, int row) {
        return Write([&](qlr::SerializeOutputAdapter& out) {
            part->CPart::Serialize(out);
            out.WriteBool(started);
            out.WriteFloat(range);
            out.WriteFloat(progress);
            out.WriteFloat(4.0f);
            out.WriteVector3(qlr::Vector3(0.0f, 0.0f, 2.0f));
            out.WriteVector3(qlr::Vector3(1.0f, 2.0f, 3.0f));
            out.WriteUInt32(static_cast<std::uint32_t>(row));
        });
    };
    struct Case {
        const char* what;
        bool started;
    };
    for (const Case& c : {Case{"stopped", false}, Case{"started", true}}) {
        SCOPED_TRACE(c.what);
        ProjectileCaster* caster =
            MakeCaster(" projectile \"31\"\n repeat \"4\"\n range \"50\"\n offset \"0 0 2\"\n");
        ASSERT_NE(caster, nullptr) << LogText();
        caster->EmitOnceAt(qlr::Vector3(1.0f, 2.0f, 3.0f));
        game.deferred.Execute();
        if (c.started) {
            caster->Start();
            Frames(*caster, 3);
        }
        const std::vector<unsigned char> bytes = Write([&](qlr::SerializeOutputAdapter& out) { caster->Serialize(out); });
        EXPECT_EQ(bytes, layout(caster, c.started, 50.0f, c.started ? 0.75f : 0.0f, kTracer));

        ProjectileCaster* copy = MakeCaster(" component \"95\"\n");
        ASSERT_TRUE(Read(copy, bytes)) << LogText();
        EXPECT_EQ(copy->IsStarted(), c.started);
        EXPECT_EQ(bool(copy->GetEventMask() & qlr::EV_FRAME), c.started) << "started again";
        EXPECT_FLOAT_EQ(copy->GetRange(), 50.0f);
        EXPECT_FLOAT_EQ(copy->GetRepeat(), 4.0f);
        EXPECT_EQ(copy->GetOffset(), qlr::Vector3(0.0f, 0.0f, 2.0f));
        EXPECT_EQ(copy->GetEmitPoint(), qlr::Vector3(1.0f, 2.0f, 3.0f));
        ASSERT_NE(copy->GetProjectileRow(), nullptr);
        EXPECT_EQ(copy->GetProjectileRow()->ID, kTracer);
        EXPECT_EQ(Write([&](qlr::SerializeOutputAdapter& out) { copy->Serialize(out); }), bytes);
    }

    // A caster without a row writes -1; a range that is no number refuses
    // the record and the caster keeps what it had.
    ProjectileCaster* bare = MakeCaster(" range \"7\"\n");
    EXPECT_EQ(Write([&](qlr::SerializeOutputAdapter& out) { bare->Serialize(out); }),
              Write([&](qlr::SerializeOutputAdapter& out) {
                  bare->CPart::Serialize(out);
                  out.WriteBool(false);
                  out.WriteFloat(7.0f);
                  out.WriteFloat(0.0f);
                  out.WriteFloat(0.0f);
                  out.WriteVector3(qlr::Vector3(0.0f, 0.0f, 0.0f));
                  out.WriteVector3(qlr::Vector3(0.0f, 0.0f, 0.0f));
                  out.WriteUInt32(0xFFFFFFFFu);
              }));
    ProjectileCaster* other = MakeCaster(" projectile \"31\"\n");
    const std::vector<unsigned char> bad = layout(other, true, std::numeric_limits<float>::quiet_NaN(), 0.0f, kTracer);
    EXPECT_FALSE(Read(bare, bad));
    EXPECT_FLOAT_EQ(bare->GetRange(), 7.0f);
    EXPECT_FALSE(bare->IsStarted());
    EXPECT_EQ(bare->GetProjectileRow(), nullptr);
    EXPECT_NE(LogText().find("ProjectileCaster record of"), std::string::npos) << LogText();
}

} // namespace
