// The hangar: its doors built from the EntityDoor rows of its content at
// the bones of its model, its bay set over them (none in edit mode), the
// deploy and dock of a slot through the bays, the units it counts out, the
// points of a closed slot and its save record.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/HangarBay.h"
#include "ZeveDed/Entities/Interactive/Units/HangarBays.h"
#include "ZeveDed/Entities/Parts/Door2.h"
#include "ZeveDed/Entities/Parts/Hangar.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "support/recording_bay_services.h"
#include "common/qlr_stream.h"
#include "materials/qlr_materialsystem.h"
#include "models/qlr_animationsystem.h"
#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshobject.h"
#include "models/xob6_writer.h"
#include "node_model.h"
#include "support/identity.h"
#include "support/object_save.h"
#include "unit_bench.h"

namespace unit_test {
namespace {

using game::Door2;
using game::Hangar;
using game::HangarBay;

// Content 900: a lift bay (EntityContent 1) behind the door of EntityDoor
// row 11 at bone "BayA" and a ramp bay (2) behind row 12 at bone "BayB";
// content 905: one lift bay (5) behind row 15 without a bone.
constexpr int kTwoBays = 900;
constexpr int kNoBone = 905;

class HangarTest : public UnitTest {
protected:
    void SetUp() override
    {
        UnitTest::SetUp();
        if (HasFatalFailure())
            return;
        Bays().Reset();
        animation = new qlr::AnimationSystem();
        animation->SetCurrent();
        fsfix::Write(folder.File("data/anm/skeletons.xml"),
                     "<skeletons><skeleton name='Hall'><bone name='Root'/><bone name='BayA'/><bone name='BayB'/></skeleton>"
                     "</skeletons>");
        ASSERT_TRUE(animation->LoadSkeletons(qlr::CStr("anm/skeletons.xml")));
        materials = new qlr::IMaterialSystem(nullptr);
        materials->SetCurrent();
        materials->GetMaterial("wood");
        model = LoadHallModel();
        ASSERT_NE(model, nullptr);
        auto tables = Tables();
        for (int item : {3212, 3213})
            tables["Item"][item] = {};
        tables["Content"] = {{kTwoBays, {}}, {kNoBone, {}}};
        const Columns bay = {{"DoorSpeed", 1.0f}, {"IdleOnDock", 2.0f}, {"IdleOnDeploy", 1.0f},
                             {"IdleBeforeDeploy", 0.5f}, {"CarrierSlot", -1.0f}};
        auto bayRow = [&](int item, int content, float order) {
            Columns columns = bay;
            columns["Item"] = float(item);
            columns["Content"] = float(content);
            columns["Order"] = order;
            return columns;
        };
        tables["EntityContent"] = {{1, bayRow(3212, kTwoBays, 0.0f)},
                                   {2, bayRow(3213, kTwoBays, 1.0f)},
                                   {5, bayRow(3212, kNoBone, 0.0f)}};
        // The rows' Doors: 60 opens in 2 seconds, 61 gives no time.
        tables["Doors"] = {{60, {{"Speed", 2.0f}}}, {61, {{"Speed", 0.0f}}}};
        tables["EntityDoor"] = {{11, {{"Content", float(kTwoBays)}, {"EntityContent", 1.0f}, {"Doors", 60.0f}}},
                                {12, {{"Content", float(kTwoBays)}, {"EntityContent", 2.0f}, {"Doors", 61.0f}}},
                                {15, {{"Content", float(kNoBone)}, {"EntityContent", 5.0f}, {"Doors", 60.0f}}}};
        Store(tables, {{"EntityDoor",
                        {{11, {{"ParentBone", "BayA"}}}, {12, {{"ParentBone", "BayB"}}}, {15, {{"ParentBone", ""}}}}},
                       {"Doors", {{60, {{"AttachBone", ""}}}, {61, {{"AttachBone", ""}}}}}});
    }
    void TearDown() override
    {
        for (Hangar* hangar : hangars)
            if (!hangar->IsDeleted())
                hangar->Delete();
        hangars.clear();
        Bays().Reset();
        testsupport::RecordingBayServices::Withdraw();
        // The model and the systems it was made in go before the bench.
        if (model)
            model->Release();
        model = nullptr;
        delete materials;
        delete animation;
        UnitTest::TearDown();
    }
    static testsupport::RecordingBayServices& Bays() { return testsupport::RecordingBayServices::Installed(); }
    // The hall's root with two bones: "BayA" 100 units along x and "BayB"
    // 200 along y.
    static qlr::MeshObject* LoadHallModel()
    {
        xob6::Model m;
        m.nodes.resize(3);
        m.nodes[0].name = m.Name("Root");
        m.nodes[0].child = 1;
        m.nodes[1].name = m.Name("BayA");
        m.nodes[1].translation[0] = 100.0f;
        m.nodes[1].sibling = 2;
        m.nodes[2].name = m.Name("BayB");
        m.nodes[2].translation[1] = 200.0f;
        return LoadNodeModel(m, "models/hall.xob");
    }
    // A hangar in the test's world (showing the hall model when asked)
    // built for the content.
    Hangar* MakeHangar(int content, bool hall = true)
    {
        world->SetCurrent();
        auto* hangar = New<Hangar>("Hangar");
        if (!hangar)
            return nullptr;
        hangars.push_back(hangar);
        if (hall) {
            hangar->SetObject(model, nullptr);
            if (auto* instance = qlr::MeshObjectAnimatedInstance::SafeCast(hangar->GetInstance()))
                instance->UpdateNodes(model->GetSkeleton());
        }
        hangar->InitFromComponent(content);
        return hangar;
    }
    // The hangar's door of an EntityDoor row.
    static Door2* DoorOfRow(const Hangar& hangar, int row)
    {
        for (Door2* door : hangar.GetContent().GetDoors())
            if (door->GetEntityDoorRowId() == row)
                return door;
        return nullptr;
    }
    static bool TickUntil(Hangar& hangar, HangarBay& bay, int state)
    {
        for (int i = 0; i < 600 && bay.GetState() != state; ++i)
            hangar.UpdateBays(0.1f);
        return bay.GetState() == state;
    }

    qlr::AnimationSystem* animation = nullptr;
    qlr::MaterialSystem* materials = nullptr;
    qlr::MeshObject* model = nullptr;
    std::vector<Hangar*> hangars;
};

TEST_F(HangarTest, BuildsTheDoorsOfItsContentAtTheBonesOfItsModel)
{
    Hangar* hangar = MakeHangar(kTwoBays);
    ASSERT_NE(hangar, nullptr) << LogText();
    ASSERT_NE(qlr::MeshObjectAnimatedInstance::SafeCast(hangar->GetInstance()), nullptr);
    ASSERT_EQ(hangar->GetContent().GetDoors().size(), 2u) << LogText();
    EXPECT_EQ(hangar->GetContent().GetContentId(), kTwoBays);
    struct Case {
        int row;
        int entityContent;
        qlr::Vector3 at;
        float openRate;
    };
    // Row 61 gives no time: it opens in a second.
    const Case cases[] = {{11, 1, qlr::Vector3(100.0f, 0.0f, 0.0f), 0.5f},
                          {12, 2, qlr::Vector3(0.0f, 200.0f, 0.0f), 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Door2* door = DoorOfRow(*hangar, c.row);
        ASSERT_NE(door, nullptr);
        EXPECT_EQ(door->GetEntityContentId(), c.entityContent);
        EXPECT_EQ(identity::SerialOf(door->GetParent()), identity::SerialOf(hangar)) << "a child of the hangar";
        EXPECT_EQ(identity::SerialOf(door->GetOwnerEntity()), identity::SerialOf(hangar));
        EXPECT_NEAR((door->GetOrigin() - c.at).Length(), 0.0f, 1e-3f);
        EXPECT_EQ(door->GetOpenRate(), c.openRate);
    }
    // The bay set stands over the doors: each bay in front of its row's
    // door, and a bay's launch point is its door's.
    game::HangarBays* bays = game::HangarBays::Of(*hangar);
    ASSERT_NE(bays, nullptr);
    ASSERT_EQ(bays->GetBayCount(), 2);
    EXPECT_EQ(identity::SerialOf(bays->GetBay(0)->GetDoor()), identity::SerialOf(DoorOfRow(*hangar, 11)));
    EXPECT_EQ(identity::SerialOf(bays->GetBay(1)->GetDoor()), identity::SerialOf(DoorOfRow(*hangar, 12)));
    EXPECT_NEAR((hangar->GetBayLaunchPoint(1, false) - qlr::Vector3(0.0f, 200.0f, 0.0f)).Length(), 0.0f, 1e-3f);
    EXPECT_TRUE(hangar->IsEnabled(0));
    EXPECT_FALSE(hangar->IsWorking());
}

TEST_F(HangarTest, WithoutAnAnimatedModelTheBoneDoorsStayAtTheHangarWithAMessage)
{
    log.lines.clear();
    Hangar* hangar = MakeHangar(kTwoBays, false);
    ASSERT_NE(hangar, nullptr);
    ASSERT_EQ(hangar->GetContent().GetDoors().size(), 2u);
    EXPECT_NE(LogText().find("!!! Invalid conversion, instance != MeshObjectAnimatedInstanceTypeID"), std::string::npos)
        << LogText();
    for (Door2* door : hangar->GetContent().GetDoors())
        EXPECT_NEAR(door->GetOrigin().Length(), 0.0f, 1e-3f);

    // A row without a bone needs no model.
    log.lines.clear();
    Hangar* plain = MakeHangar(kNoBone, false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetContent().GetDoors().size(), 1u);
    EXPECT_EQ(LogText().find("Invalid conversion"), std::string::npos) << LogText();
    // An unknown content builds nothing.
    Hangar* empty = MakeHangar(-1);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->GetContent().GetDoors().empty());
}

TEST_F(HangarTest, InEditModeItHasItsDoorsButNoBays)
{
    world->SetEditMode(true);
    Hangar* hangar = MakeHangar(kTwoBays);
    world->SetEditMode(false);
    ASSERT_NE(hangar, nullptr);
    EXPECT_EQ(hangar->GetContent().GetDoors().size(), 2u);
    EXPECT_EQ(hangar->GetHangarBays(), nullptr);
    EXPECT_FALSE(hangar->IsWorking());
    EXPECT_FALSE(hangar->IsEnabled(0));
    hangar->Deploy(0, 3212);
    hangar->UpdateBays(0.1f);
    EXPECT_TRUE(Bays().productions.empty());
}

TEST_F(HangarTest, AClosedSlotSpawnsNothingAndAnswersAPointAboveTheHangar)
{
    Hangar* hangar = MakeHangar(kNoBone);
    ASSERT_NE(hangar, nullptr);
    hangar->SetOrigin(qlr::Vector3(10.0f, 20.0f, 30.0f));
    Door2* door = DoorOfRow(*hangar, 15);
    ASSERT_NE(door, nullptr);
    door->SetHealth(0.0f);
    EXPECT_FALSE(hangar->IsEnabled(0));
    auto unit = MakeUnit();
    Bays().nextProduced = unit.get();
    game::HangarBays::Of(*hangar)->SetRequestedItem(0, 3212);
    hangar->SpawnUnit(0);
    EXPECT_TRUE(Bays().productions.empty());
    EXPECT_EQ(hangar->GetSpawnedCount(), 0);
    for (const qlr::Vector3& point : {hangar->GetBayLaunchPoint(0, true), hangar->GetBayApproachPoint(0)})
        EXPECT_NEAR((point - qlr::Vector3(10.0f, 20.0f, 1630.0f)).Length(), 0.0f, 1e-3f);
}

TEST_F(HangarTest, DeploysAndDocksThroughItsBaysAndCountsItsUnitsOut)
{
    struct Case {
        const char* what;
        bool owned;      // by another interactive entity
        int countAfter;  // units counted out once the unit left
    };
    const Case cases[] = {{"its own owner", false, 1}, {"a building's hangar", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bays().Reset();
        Hangar* hangar = MakeHangar(kNoBone);
        ASSERT_NE(hangar, nullptr);
        auto owner = Make();
        if (c.owned)
            hangar->SetOwner(owner.get());
        game::HangarBays* bays = game::HangarBays::Of(*hangar);
        HangarBay& lift = *bays->GetBay(0);
        auto record = std::make_unique<game::EntityBasic>(game::EntityBasic::KindRizir, -1);
        auto unit = MakeUnit();
        record->SetSlot(2);
        record->Adopt(unit.get());
        Bays().nextProduced = unit.get();

        hangar->Deploy(0, 3212);
        hangar->UpdateBays(0.1f);
        ASSERT_EQ(Bays().productions.size(), 1u);
        EXPECT_EQ(Bays().productions[0].second, 3212);
        EXPECT_EQ(identity::SerialOf(Bays().productions[0].first), identity::SerialOf(hangar));
        EXPECT_EQ(hangar->GetSpawnedCount(), 1);
        EXPECT_EQ(identity::SerialOf(lift.GetUnit()), identity::SerialOf(unit.get()));
        ASSERT_TRUE(TickUntil(*hangar, lift, HangarBay::StateClosing));
        EXPECT_EQ(record->GetFlags() & (game::EntityBasic::Active | game::EntityBasic::Launched | game::EntityBasic::InBay | game::EntityBasic::Launching), game::EntityBasic::Active | game::EntityBasic::Launched);
        EXPECT_EQ(hangar->GetSpawnedCount(), c.countAfter);

        // The unit comes back to the slot it left.
        hangar->Dock(0, unit.get());
        EXPECT_TRUE(hangar->IsWorking()) << "the announced dock keeps the bays working";
        ASSERT_TRUE(TickUntil(*hangar, lift, HangarBay::StateEmpty));
        ASSERT_TRUE(bays->BeginDock(0, unit.get()));
        ASSERT_TRUE(TickUntil(*hangar, lift, HangarBay::StateHeld));
        EXPECT_EQ(identity::SerialOf(lift.GetUnit()), identity::SerialOf(unit.get()));
    }
}

TEST_F(HangarTest, TheRecordReadsBackToTheSameBytes)
{
    // Without the hall model: a model of its own would be named in the
    // part record, which this bench cannot load by name.
    Hangar* hangar = MakeHangar(kTwoBays, false);
    ASSERT_NE(hangar, nullptr);
    hangar->SetHealth(0.75f);
    const std::vector<Door2*> doors = hangar->GetContent().GetDoors();
    ASSERT_EQ(doors.size(), 2u);
    doors[0]->Open();
    hangar->UpdateBays(0.5f);

    auto write = [](qlr::SerializeOutputAdapter& out, qlr::Entity* e) {
        dynamic_cast<game::CPart*>(e)->Serialize(out);
    };
    ObjectSave save;
    ASSERT_TRUE(save.Save<qlr::Entity>({{1, doors[0]}, {2, doors[1]}, {3, hangar}}, write));

    world->SetCurrent();
    auto* freshA = New<Door2>("Door2");
    auto* freshB = New<Door2>("Door2");
    Hangar* fresh = New<Hangar>("Hangar");
    ASSERT_TRUE(freshA && freshB && fresh);
    hangars.push_back(fresh);
    bool failed = false;
    ASSERT_TRUE(save.Load<qlr::Entity>({freshA, freshB, fresh}, [&](qlr::SerializeInputAdapter& in, qlr::Entity* e) {
        dynamic_cast<game::CPart*>(e)->Serialize(in);
        failed = failed || in.HasReadError();
    }));
    ASSERT_FALSE(failed) << LogText();
    EXPECT_EQ(fresh->GetContentId(), hangar->GetContentId());
    EXPECT_EQ(fresh->GetHealth(), 0.75f);
    ASSERT_EQ(fresh->GetContent().GetDoors().size(), 2u);
    game::HangarBays* bays = game::HangarBays::Of(*fresh);
    ASSERT_NE(bays, nullptr);
    EXPECT_EQ(bays->GetBayCount(), 2);
    EXPECT_EQ(freshA->GetDoorState(), Door2::OPENING);

    ObjectSave again;
    ASSERT_TRUE(again.Save<qlr::Entity>({{1, freshA}, {2, freshB}, {3, fresh}}, write));
    EXPECT_EQ(again.Bytes(), save.Bytes());
    freshA->Delete();
    freshB->Delete();
}

TEST_F(HangarTest, ARecordOfOtherBaysIsRefusedAndLeavesTheHangar)
{
    Hangar* hangar = MakeHangar(kTwoBays);
    ASSERT_NE(hangar, nullptr);
    auto write = [](qlr::SerializeOutputAdapter& out, qlr::Entity* e) {
        dynamic_cast<game::CPart*>(e)->Serialize(out);
    };
    ObjectSave save;
    ASSERT_TRUE(save.Save<qlr::Entity>({{3, hangar}}, write));
    // The hangar and its doors go with the rows they were built of; the
    // content the save names now makes one bay, not two.
    hangars.clear();
    hangar->Delete();
    auto tables = Tables();
    tables["Item"][3212] = {};
    tables["Content"] = {{kTwoBays, {}}};
    tables["EntityContent"] = {{1, {{"Item", 3212.0f}, {"Content", float(kTwoBays)}, {"DoorSpeed", 1.0f}}}};
    Store(tables);

    world->SetCurrent();
    Hangar* fresh = New<Hangar>("Hangar");
    ASSERT_NE(fresh, nullptr);
    hangars.push_back(fresh);
    ObjectSave before;
    ASSERT_TRUE(before.Save<qlr::Entity>({{3, fresh}}, write));
    bool failed = false;
    log.lines.clear();
    ASSERT_TRUE(save.Load<qlr::Entity>({fresh}, [&](qlr::SerializeInputAdapter& in, qlr::Entity* e) {
        dynamic_cast<game::CPart*>(e)->Serialize(in);
        failed = in.HasReadError();
    }));
    EXPECT_TRUE(failed);
    EXPECT_NE(LogText().find("Hangar content of"), std::string::npos) << LogText();
    EXPECT_EQ(fresh->GetHangarBays(), nullptr);
    ObjectSave after;
    ASSERT_TRUE(after.Save<qlr::Entity>({{3, fresh}}, write));
    EXPECT_EQ(after.Bytes(), before.Bytes()) << "nothing of the record was taken";
}

} // namespace
} // namespace unit_test
