// The projectile's save block: a round trip keeps owner, weapon, kind,
// launch record and flags and writes the same bytes again; the target is
// never saved; a block that cannot be read fails with one message and
// changes nothing; a projectile whose row is unknown once loaded deletes
// itself through the deferred calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Impacts/ImpactManager.h"
#include "ZeveDed/Shell/Framework.h"
#include "core/qlr_serialize.h"
#include "projectile_fixture.h"
#include "scriptapi/scriptapi_fixture.h"
#include "support/bench_game.h"
#include "support/memory_save.h"
#include "support/object_save.h"

using namespace projectile_test;

namespace {

// A recording projectile that counts as a live instance for its life.
class HeldProjectile : public RecordingProjectile {
public:
    HeldProjectile() : RecordingProjectile(nullptr, nullptr) { qlr::ScriptContext::RegisterInstance(this); }
    ~HeldProjectile() override { qlr::ScriptContext::UnregisterInstance(this); }
};

// The framework's impact manager over the projectile rows.
class ProjectileSave : public qlr_test::ScriptAPITest {
protected:
    void SetUp() override
    {
        ScriptAPITest::SetUp();
        store = StoreOf(ProjectileRows(), "projectile-save");
        ASSERT_EQ(store->Result, DataTemplateStore::RESULT_LOADED);
        ASSERT_EQ(GetImpactManager(), framework.m_impactManager);
        framework.m_impactManager->Init(*store, nullptr);
    }
    void TearDown() override
    {
        framework.m_impactManager->Shutdown();
        ScriptAPITest::TearDown();
    }
    // A launched projectile with values of its own everywhere.
    void Launch(RecordingProjectile& projectile, int row)
    {
        game::LaunchRecord launch;
        launch.Origin = qlr::Vector3(4321.25f, -2.0f, 3.0f);
        launch.EndPoint = qlr::Vector3(5.0f, 6.0f, 7.0f);
        launch.Direction = qlr::Vector3(0.0f, -1.0f, 0.0f);
        launch.Extra = qlr::Vector3(12.0f, 0.0f, 0.5f);
        launch.DamageValue = 1234.5f;
        projectile.Launch(launch, framework.m_impactManager->GetProjectileInfo(row));
        projectile.SetOrigin(qlr::Vector3(777.5f, 8.0f, 9.0f));
    }
    static int Messages(const LogCapture& log)
    {
        return static_cast<int>(std::count_if(log.lines.begin(), log.lines.end(),
                                              [](const std::string& line) { return line.rfind("3 ", 0) == 0; }));
    }

    Framework framework{nullptr};
    std::unique_ptr<DataTemplateStore> store;
};

// The save of owner, weapon and projectile in that order; the owner and
// weapon write nothing of their own.
bool SaveThree(ObjectSave& save, game::GameEntity* owner, game::GameEntity* weapon, game::Projectile* projectile)
{
    const std::vector<ObjectSave::Entry<void>> objects = {{qlr::Entity::INSTANCE_TAG, static_cast<qlr::Entity*>(owner)},
                                                          {qlr::Entity::INSTANCE_TAG, static_cast<qlr::Entity*>(weapon)},
                                                          {qlr::Entity::INSTANCE_TAG,
                                                           static_cast<qlr::Entity*>(projectile)}};
    const void* written = static_cast<qlr::Entity*>(projectile);
    return save.Save<void>(objects, [written](qlr::SerializeOutputAdapter& out, void* object) {
        if (object == written)
            static_cast<game::Projectile*>(static_cast<qlr::Entity*>(object))->Serialize(out);
    });
}

TEST_F(ProjectileSave, RoundTripKeepsTheBlockAndNeverTheTarget)
{
    Shooter sideA(nullptr, false);
    Shooter sideB(nullptr, false);
    Shooter owner(&sideA);
    Launcher weapon;
    Shooter target(&sideB);
    HeldProjectile projectile;
    projectile.SetOwner(&owner);
    projectile.SetWeapon(&weapon);
    ASSERT_TRUE(projectile.SetTarget(&target));
    Launch(projectile, 301);
    projectile.SetPending(true, false);
    ObjectSave save;
    ASSERT_TRUE(SaveThree(save, &owner, &weapon, &projectile));

    Shooter ownerCopy;
    Launcher weaponCopy;
    HeldProjectile copy;
    copy.SetTorpedoSpeed(2.5f);
    // A target the copy held before is gone after the load.
    copy.SetOwner(&ownerCopy);
    ASSERT_TRUE(copy.SetTarget(&target));
    LogCapture log;
    const std::vector<void*> targets = {static_cast<qlr::Entity*>(&ownerCopy), static_cast<qlr::Entity*>(&weaponCopy),
                                        static_cast<qlr::Entity*>(&copy)};
    bool failed = true;
    ASSERT_TRUE(save.Load<void>(targets, [&](qlr::SerializeInputAdapter& in, void* object) {
        if (object == targets[2]) {
            copy.Serialize(in);
            failed = in.HasReadError();
        }
    }));
    EXPECT_FALSE(failed);
    EXPECT_EQ(Messages(log), 0) << log.lines.front();
    EXPECT_EQ(SerialOf(copy.GetOwner()), SerialOf(&ownerCopy));
    EXPECT_EQ(SerialOf(copy.GetWeapon()), SerialOf(&weaponCopy));
    EXPECT_EQ(copy.GetTarget(), nullptr);
    EXPECT_EQ(copy.GetInfo(), framework.m_impactManager->GetProjectileInfo(301));
    EXPECT_EQ(copy.GetKind(), projectile.GetKind());
    EXPECT_EQ(copy.GetLaunchData().Origin, projectile.GetLaunchData().Origin);
    EXPECT_EQ(copy.GetLaunchData().EndPoint, projectile.GetLaunchData().EndPoint);
    EXPECT_EQ(copy.GetLaunchData().Direction, projectile.GetLaunchData().Direction);
    EXPECT_EQ(copy.GetLaunchData().Extra, projectile.GetLaunchData().Extra);
    EXPECT_EQ(copy.GetLaunchData().DamageValue, 1234.5f);
    EXPECT_EQ(copy.GetLaunchData().TorpedoSpeed, 2.5f) << "the torpedo speed is not saved";
    EXPECT_TRUE(copy.HasOwnerFlag());
    EXPECT_TRUE(copy.IsDetonatePending());
    EXPECT_FALSE(copy.IsWaterEntryPending());
    EXPECT_EQ(copy.IGetTranslation(), qlr::Vector3(777.5f, 8.0f, 9.0f));

    ObjectSave again;
    ASSERT_TRUE(SaveThree(again, &ownerCopy, &weaponCopy, &copy));
    EXPECT_EQ(again.Bytes(), save.Bytes());
}

// Where the four bytes of the float stand in the save.
size_t FloatAt(const std::vector<unsigned char>& bytes, float value)
{
    unsigned char pattern[4];
    std::memcpy(pattern, &value, 4);
    const auto at = std::search(bytes.begin(), bytes.end(), pattern, pattern + 4);
    return at == bytes.end() ? std::string::npos : static_cast<size_t>(at - bytes.begin());
}

TEST_F(ProjectileSave, BlocksThatCannotBeReadFailWithOneMessageAndChangeNothing)
{
    HeldProjectile projectile;
    Launch(projectile, 301);
    MemorySave save;
    ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { projectile.Serialize(out); }));
    const std::vector<unsigned char> whole = save.Bytes();
    // A block that ends within the launch record.
    MemorySave cut;
    ASSERT_TRUE(cut.Save([&](qlr::SerializeOutputAdapter& out) {
        out.WriteReference(qlr::Entity::INSTANCE_TAG, nullptr);
        out.WriteReference(qlr::Entity::INSTANCE_TAG, nullptr);
        projectile.NonInteractiveEntity::Serialize(out);
        out.WriteUInt32(301);
        out.WriteUInt8(1);
        out.WriteVector3(qlr::Vector3(1.0f, 2.0f, 3.0f));
    }));
    struct Case {
        const char* what;
        float find;
        float put;
        bool truncated;
    };
    const Case cases[] = {
        {"a damage value that is not a number", 1234.5f, std::numeric_limits<float>::quiet_NaN(), false},
        {"an origin that is infinite", 4321.25f, std::numeric_limits<float>::infinity(), false},
        {"a placement that is not a number (the entity's record)", 777.5f, std::numeric_limits<float>::quiet_NaN(),
         false},
        {"a block that ends early", 0.0f, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bytes = c.truncated ? cut.Bytes() : whole;
        if (!c.truncated) {
            const size_t at = FloatAt(bytes, c.find);
            ASSERT_NE(at, std::string::npos);
            std::memcpy(&bytes[at], &c.put, 4);
        }
        MemorySave damaged;
        damaged.SetBytes(bytes);
        Shooter owner;
        HeldProjectile copy;
        copy.SetOwner(&owner);
        const qlr::Vector3 placed = copy.IGetTranslation();
        LogCapture log;
        bool failed = false;
        ASSERT_TRUE(damaged.Load([&](qlr::SerializeInputAdapter& in) {
            copy.Serialize(in);
            failed = in.HasReadError();
        }));
        EXPECT_TRUE(failed);
        EXPECT_EQ(Messages(log), 1);
        EXPECT_EQ(copy.GetInfo(), nullptr);
        EXPECT_EQ(copy.GetKind(), 0);
        EXPECT_EQ(SerialOf(copy.GetOwner()), SerialOf(&owner));
        EXPECT_TRUE(copy.HasOwnerFlag());
        EXPECT_EQ(copy.GetLaunchData().DamageValue, 0.0f);
        EXPECT_EQ(copy.GetLaunchData().Origin, qlr::Vector3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(copy.IGetTranslation(), placed);
    }
}

TEST_F(ProjectileSave, UnknownRowDeletesTheProjectileLaterWithAWarning)
{
    BenchGame game;
    RecordingClass* cls = EnterRecordingClass(context, "RecordingProjectile");
    ASSERT_NE(cls, nullptr);
    HeldProjectile projectile;
    Launch(projectile, 301);
    MemorySave save;
    ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { projectile.Serialize(out); }));
    // The row is gone from the tables the load finds.
    impact_rows::ImpactTables rows = ProjectileRows();
    rows["Projectile"].erase(301);
    const auto other = StoreOf(rows, "projectile-save-without-301");
    framework.m_impactManager->Init(*other, nullptr);

    auto* loaded = dynamic_cast<RecordingProjectile*>(context->New(cls, false, nullptr));
    ASSERT_NE(loaded, nullptr);
    loaded->SetEventMask(qlr::EV_FRAME | qlr::EV_TICK);
    const qlr::EntityRef held(loaded);
    LogCapture log;
    bool failed = true;
    ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) {
        loaded->Serialize(in);
        failed = in.HasReadError();
    }));
    EXPECT_FALSE(failed) << "the block itself is whole";
    ASSERT_EQ(Messages(log), 1);
    EXPECT_NE(log.lines[0].find("row 301 is unknown"), std::string::npos) << log.lines[0];
    EXPECT_EQ(loaded->GetInfo(), nullptr);
    EXPECT_EQ(loaded->GetEventMask() & (qlr::EV_FRAME | qlr::EV_TICK), 0u) << "no frame steps it meanwhile";
    ASSERT_EQ(held.Get(), loaded) << "the deletion waits for the deferred calls";
    EXPECT_FALSE(loaded->IsDeleted());

    game.deferred.Execute();
    const qlr::Entity* after = held.Get();
    EXPECT_TRUE(!after || after->IsDeleted());
}

} // namespace
