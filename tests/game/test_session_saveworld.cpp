// A running island saved into the save folder and loaded again into the
// session: the island's interactive entities come back from their records
// (those of the world's file once, not again from the file), with the
// script globals that name them and with their AI objects, in the view the
// game was saved in, with the unit randomizer's queued forces; the entity blocks of a save make only entities of the
// classes a save keeps.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AILib/AIManager.h"
#include "AILib/AIPlan.h"
#include "AILib/MultiObjectHandler.h"
#include "AILib/SingleObjectHandler.h"
#include "AILib/UnitAI/UnitAction.h"
#include "AILib/WPMoveAction.h"
#include "AILib/WaitAction.h"
#include "ZeveDed/Control/CameraUnitServices.h"
#include "ZeveDed/Entities/Actions/TurnAction.h"
#include "ZeveDed/AI/AI.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/IslandMemory.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/Entities/Records/UnitRandomizerInstance.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Entities/StandIns/StandInUnitServices.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/SaveGameReader.h"
#include "ZeveDed/Shell/AIManager.h"
#include "ZeveDed/Shell/DamageParticleServices.h"
#include "ZeveDed/Shell/EnvironmentManager.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/GameManager.h"
#include "ZeveDed/Shell/GameParts.h"
#include "ZeveDed/Shell/GameWorldManager.h"
#include "ZeveDed/Shell/MusicPlayer.h"
#include "ZeveDed/Shell/SaveInfo.h"
#include "ZeveDed/Shell/UIManager.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/World/IslandModel.h"
#include "island_save_session.h"
#include "common/qlr_memory.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_endian.h"
#include "common/qlr_stream.h"
#include "script/qlr_scriptmodule.h"
#include "script/qlr_scriptvariable.h"
#include "standins/GameStandIns.h"
#include "ZeveDed/AI/GameAIManager.h"
#include "library_ai.h"
#include "standins/StandInDamageParticleServices.h"
#include "standins/StandInMusicPlayer.h"
#include "support/save_diff.h"
#include "support/recording_strategic_view.h"
#include "support/recording_ui.h"
#include "support/save_writer.h"
#include "world/qlr_baseworld.h"
#include "support/identity.h"

using namespace bridge_test;

namespace {

const char* const kSavedWorldScript = R"(
class MyGame extends CGame
{
}
class Scout extends InteractiveEntity
{
    int rank;
}
)";

// The interface's menu as the test sets it, and what a load asks of it.
class InterfaceUI : public RecordingUIManager {
public:
    int GetCurrentMenuId() const override { return menu; }
    void ShowMenuOfKind(int kind) override { asked.push_back("menu " + std::to_string(kind)); }
    int menu = -1;
    std::vector<std::string> asked;
};

// The strategic interface's command bar as the test sets it; what a load
// asks of it goes into the UI's list.
class InterfaceBar : public RecordingStrategicView {
public:
    unsigned GetCommandBarState() const override { return state; }
    void SelectCommandBarButton(unsigned button) override { asked->push_back("select " + std::to_string(button)); }
    void OpenCommandBar() override { asked->push_back("open"); }
    unsigned state = 0;
    std::vector<std::string>* asked = nullptr;
};

class SavedWorld : public IslandSaveSession {
protected:
    void SetUp() override
    {
        IslandSaveSession::SetUp();
        Definitions("<entdef class=\"World\"/>\n<entdef class=\"Scout\"/>\n<entdef class=\"IslandModel\"/>\n");
        ASSERT_TRUE(LoadAndBind(kSavedWorldScript)) << LogText();
        ui.reset(new InterfaceUI());
        StartIsland("$ent World Mission {\n}\n$ent Scout Scout1 {\n}\n$ent Scout Scout2 {\n}\n", ui.get(), false);
        gamestandins::StepLog().clear();
    }

    // The world's entities of the class, in the world's order.
    std::vector<game::GameEntity*> EntitiesOf(const char* className) const
    {
        std::vector<game::GameEntity*> found;
        qlr::BaseWorld* world = game->GetActionWorld();
        for (qlr::Entity* e = world ? world->GetNextEntity(nullptr, nullptr) : nullptr; e;
             e = world->GetNextEntity(e, nullptr))
            if (e->GetClass() && std::string(e->GetClass()->GetName()) == className && !e->IsDeleted())
                found.push_back(dynamic_cast<game::GameEntity*>(e));
        return found;
    }
    game::GameEntity* Named(const char* name) const
    {
        for (game::GameEntity* entity : EntitiesOf("Scout"))
            if (entity && entity->GetName() && std::string(entity->GetName()) == name)
                return entity;
        return nullptr;
    }
    bool SaveAs(const char* name)
    {
        SaveInfo record("Medusa", savefix::Date(2026, 1, 1), SAVE_USER, SAVE_RECORD_VERSION, name, false);
        return game->Save(record);
    }

    std::unique_ptr<InterfaceUI> ui;
};

TEST_F(SavedWorld, TheIslandsEntitiesComeBackFromTheSaveOnceWithTheGlobalsThatNameThem)
{
    ASSERT_EQ(EntitiesOf("Scout").size(), 2u);
    game::GameEntity* first = Named("Scout1");
    ASSERT_NE(first, nullptr);
    first->SetOrigin(qlr::Vector3(100.0f, 20.0f, -40.0f));
    first->GetIVariable("rank")->SetInt(7);
    // One made while the island plays, which the world's file does not hold.
    game->MakeActionWorldCurrent();
    auto* spare = dynamic_cast<game::GameEntity*>(game->GetActionWorld()->GetScriptModule()->New("Scout", true, nullptr));
    ASSERT_NE(spare, nullptr);
    spare->SetOrigin(qlr::Vector3(-5.0f, 0.0f, 5.0f));
    music.Play("music/battle", 0.0f, 300.0f, 4, true);
    game->FinishSwitchToMap();
    ASSERT_TRUE(SaveAs("island_check")) << LogText();

    // What happens after the save is undone by the load.
    first->SetOrigin(qlr::Vector3(0.0f, 0.0f, 0.0f));
    first->GetIVariable("rank")->SetInt(1);
    music.Stop(0.0f);
    game->FinishSwitchToAction(false);
    ASSERT_TRUE(game->LoadGame("island_check")) << game->GetMessageText() << LogText();

    EXPECT_EQ(EntitiesOf("Scout").size(), 3u) << "the file's scouts are not made twice";
    game::GameEntity* back = Named("Scout1");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetPosition().x, 100.0f);
    EXPECT_EQ(back->GetPosition().z, -40.0f);
    EXPECT_EQ(back->GetIVariable("rank")->GetInt(), 7);
    EXPECT_NE(Named("Scout2"), nullptr);
    game::GameEntity* spareBack = nullptr;
    for (game::GameEntity* entity : EntitiesOf("Scout"))
        if (entity != back && entity != Named("Scout2"))
            spareBack = entity;
    ASSERT_NE(spareBack, nullptr);
    EXPECT_EQ(spareBack->GetPosition().x, -5.0f);
    EXPECT_EQ(spareBack->GetPosition().z, 5.0f);
    const qlr::Variable* global = game->GetActionWorld()->GetScriptModule()->GetVariable("Scout1");
    ASSERT_NE(global, nullptr);
    ASSERT_NE(global->value.GetPtr(), nullptr);
    EXPECT_EQ(identity::SerialOf(
                  dynamic_cast<const game::GameEntity*>(static_cast<const qlr::Instance*>(global->value.GetPtr()))),
              back->GetSerial())
        << "the global names the restored scout";
    EXPECT_TRUE(music.IsPlaying("music/battle"));
    EXPECT_TRUE(game->IsMapShown()) << "saved on the map";
    EXPECT_FALSE(game->IsActionShown());
    EXPECT_FALSE(game->IsLoadingGame());
}

TEST_F(SavedWorld, TheQueuedForcesComeBackNamingTheRestoredSpawners)
{
    using Randomizer = game::UnitRandomizerInstance;
    game::GameEntity* first = Named("Scout1");
    game::GameEntity* second = Named("Scout2");
    ASSERT_TRUE(first && second);
    Randomizer::SavedPending both, alone;
    both.a = 1;
    both.b = 2;
    both.force = {12, 3, 1, 2, 0.25f, 1.0f, 0.5f};
    alone.b = 1;
    alone.force = {5, 2, 0, 0, 0.5f, 2.0f, 0.0f};
    Randomizer::TakePendingList({both, alone}, [&](std::uint32_t key) { return key == 1 ? first : second; });
    ASSERT_TRUE(SaveAs("queued_forces")) << LogText();
    Randomizer::ClearPendingList();
    ASSERT_TRUE(game->LoadGame("queued_forces")) << game->GetMessageText() << LogText();
    const std::vector<Randomizer::Pending>& list = Randomizer::GetPendingList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].force, both.force);
    EXPECT_EQ(list[1].force, alone.force);
    ASSERT_NE(Named("Scout1"), nullptr);
    EXPECT_EQ(list[0].a.GetSerial(), Named("Scout1")->GetSerial());
    EXPECT_EQ(list[0].b.GetSerial(), Named("Scout2")->GetSerial());
    EXPECT_EQ(list[0].c.Get(), nullptr);
    EXPECT_EQ(list[1].a.Get(), nullptr);
    EXPECT_EQ(list[1].b.GetSerial(), Named("Scout1")->GetSerial());
    Randomizer::ClearPendingList();
}

// The AI objects of the island's entities come back with them: each entity
// takes the object its record names, with the object's record, its handler
// and its target among the restored entities; every reference finds its
// block, and no object is left over.
TEST_F(SavedWorld, TheEntitiesAIObjectsComeBackWithThem)
{
    auto* first = dynamic_cast<game::InteractiveEntity*>(Named("Scout1"));
    auto* second = dynamic_cast<game::InteractiveEntity*>(Named("Scout2"));
    ASSERT_TRUE(first && second);
    game::EntityAI* ai = first->CreateAI(static_cast<game::GameEntity*>(nullptr));
    ASSERT_NE(second->CreateAI(static_cast<game::GameEntity*>(nullptr)), nullptr);
    ai->m_hasHandler = true;
    ai->m_stance = 3;
    ai->m_behaviour = "Guard";
    ai->SetPauseEnd(42.5f);
    ai->m_obstacleIgnoreMask = 0x90;
    ai->SetHealth(0.75f);
    ai->m_attackable = false;
    ai->m_combatBehaviour = 4;
    ai->m_target.entity = second;
    ASSERT_TRUE(SaveAs("ai_check")) << LogText();
    ai->m_behaviour = "Flee";
    const size_t objects = game::EntityAI::All().size();
    const unsigned firstKey = first->GetSerial();

    ASSERT_TRUE(game->LoadGame("ai_check")) << game->GetMessageText() << LogText();
    auto* back = dynamic_cast<game::InteractiveEntity*>(Named("Scout1"));
    auto* otherBack = dynamic_cast<game::InteractiveEntity*>(Named("Scout2"));
    ASSERT_TRUE(back && otherBack);
    EXPECT_NE(back->GetSerial(), firstKey) << "the load makes the entity anew";
    game::EntityAI* restored = back->GetAI();
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(identity::SerialOf(restored->GetEntity()), back->GetSerial());
    EXPECT_TRUE(restored->m_hasHandler);
    EXPECT_EQ(restored->m_stance, 3);
    EXPECT_EQ(restored->m_behaviour, "Guard");
    EXPECT_FLOAT_EQ(restored->GetPauseEnd(), 42.5f);
    EXPECT_EQ(restored->m_obstacleIgnoreMask, 0x90u);
    EXPECT_FLOAT_EQ(restored->GetHealth(), 0.75f);
    EXPECT_FALSE(restored->m_attackable);
    EXPECT_EQ(restored->m_combatBehaviour, 4u);
    EXPECT_EQ(identity::SerialOf(restored->m_target.entity), otherBack->GetSerial());
    ASSERT_NE(otherBack->GetAI(), nullptr);
    EXPECT_EQ(identity::SerialOf(otherBack->GetAI()->GetEntity()), otherBack->GetSerial());
    EXPECT_FALSE(otherBack->GetAI()->m_hasHandler);
    EXPECT_EQ(game::EntityAI::All().size(), objects) << "the replaced entities' objects are gone, none is left over";
    EXPECT_EQ(LogText().find("not presented in TOC"), std::string::npos) << LogText();
}

// A unit's plan comes back with its handler: the queued actions in order,
// each of its class with its fields, the move's ticket, and which of them
// ran; the unit then goes on with them to the same place.
TEST_F(SavedWorld, AUnitsPlanComesBackWithItsQueuedActions)
{
    auto* first = dynamic_cast<game::InteractiveEntity*>(Named("Scout1"));
    ASSERT_NE(first, nullptr);
    game::EntityAI* ai = first->CreateAI(static_cast<game::GameEntity*>(nullptr));
    ai->m_hasHandler = true;
    const qlr::Vector3 to(600.0f, 300.0f, 0.0f);
    ai->PlanAction(std::make_unique<WaitAction>(5000.0f), 1);
    ai->PlanAction(std::make_unique<WPMoveAction>(to), 1);
    ai->PlanAction(std::make_unique<game::TurnAction>(qlr::Vector3(0.0f, 1.0f, 0.0f)), 1);
    ai->RunPlan();
    ASSERT_TRUE(ai->GetFrontAction()->IsRunning()) << "the wait runs";
    const int ticket = static_cast<WPMoveAction*>(ai->GetActions()[1])->GetTicket();
    ASSERT_TRUE(SaveAs("plan_check")) << LogText();
    ai->ClearAllActions();

    ASSERT_TRUE(game->LoadGame("plan_check")) << game->GetMessageText() << LogText();
    auto* back = dynamic_cast<game::InteractiveEntity*>(Named("Scout1"));
    ASSERT_TRUE(back && back->GetAI());
    game::EntityAI* restored = back->GetAI();
    EXPECT_TRUE(restored->m_hasHandler);
    const std::vector<UnitAction*> plan = restored->GetActions();
    ASSERT_EQ(plan.size(), 3u);
    auto* wait = dynamic_cast<WaitAction*>(plan[0]);
    auto* move = dynamic_cast<WPMoveAction*>(plan[1]);
    auto* turn = dynamic_cast<game::TurnAction*>(plan[2]);
    ASSERT_TRUE(wait && move && turn);
    EXPECT_FLOAT_EQ(wait->GetDuration(), 5000.0f);
    EXPECT_EQ(move->GetEndPoint(), to);
    EXPECT_EQ(move->GetTicket(), ticket);
    EXPECT_EQ(turn->GetDirection(), qlr::Vector3(0.0f, 1.0f, 0.0f));
    const struct {
        const char* what;
        int kind;
        bool running;
    } expected[] = {{"wait", UnitAction::KIND_GENERAL, true},
                    {"move", UnitAction::KIND_MOVEMENT, false},
                    {"turn", UnitAction::KIND_SUPPORT, false}};
    for (size_t i = 0; i < plan.size(); ++i) {
        EXPECT_EQ(plan[i]->GetKind(), expected[i].kind) << expected[i].what;
        EXPECT_TRUE(plan[i]->IsQueued()) << expected[i].what;
        EXPECT_EQ(plan[i]->IsRunning(), expected[i].running) << expected[i].what;
    }
    EXPECT_TRUE(restored->GetPlan()->GetCurrent() && restored->GetPlan()->GetCurrent()->IsRunning())
        << "the running wait is current again";
    // The wait over, the move takes the unit to the same place.
    restored->StopCurrentAction();
    restored->RunPlan();
    ASSERT_NE(restored->GetFrontAction(), nullptr);
    EXPECT_TRUE(restored->GetFrontAction()->IsRunning());
    EXPECT_EQ(restored->GetFrontAction()->GetDestination(), to);
}

// Two units of one group: the group's record holds both members' handlers
// with their plans, and the load gives each unit its handler under the
// group again.
TEST_F(SavedWorld, AGroupOfTwoUnitsComesBackWithItsMembersPlans)
{
    auto* first = dynamic_cast<game::InteractiveEntity*>(Named("Scout1"));
    auto* second = dynamic_cast<game::InteractiveEntity*>(Named("Scout2"));
    ASSERT_TRUE(first && second);
    // The world's AI, which owns the group as a top-level handler; it goes
    // at the end of the test with what it holds.
    ASSERT_EQ(tideai::AIManager::GetInstance(), nullptr);
    ASSERT_NE(AI::CreateInstance(game->GetActionWorld()), nullptr);
    struct DropAI {
        ~DropAI() { tideai::AIManager::DestroyInstance(); }
    } dropAI;
    auto* group = new MultiObjectHandler();
    const qlr::Vector3 to(-400.0f, 800.0f, 0.0f);
    for (game::InteractiveEntity* unit : {first, second}) {
        game::EntityAI* ai = unit->CreateAI(static_cast<game::GameEntity*>(nullptr));
        ai->m_hasHandler = true;
        ASSERT_TRUE(ai->GetObjectHandler()->SetParent(group));
    }
    group->PlanAction(new WPMoveAction(to), true, false);
    group->PlanAction(new WaitAction(1500.0f), true, false);
    ASSERT_TRUE(SaveAs("group_check")) << LogText();
    group->ClearAllActions();

    ASSERT_TRUE(game->LoadGame("group_check")) << game->GetMessageText() << LogText();
    for (const char* name : {"Scout1", "Scout2"}) {
        SCOPED_TRACE(name);
        auto* unit = dynamic_cast<game::InteractiveEntity*>(Named(name));
        ASSERT_TRUE(unit && unit->GetAI());
        game::EntityAI* restored = unit->GetAI();
        SingleObjectHandler* handler = restored->GetObjectHandler();
        ASSERT_NE(handler, nullptr);
        ASSERT_NE(handler->GetParent(), nullptr);
        EXPECT_STREQ(handler->GetTopParent()->GetClassName(), MultiObjectHandler::kClassName);
        EXPECT_EQ(handler->GetTopParent()->CountObjects(), 2);
        const std::vector<UnitAction*> plan = restored->GetActions();
        ASSERT_EQ(plan.size(), 2u);
        ASSERT_NE(dynamic_cast<WPMoveAction*>(plan[0]), nullptr);
        EXPECT_EQ(static_cast<WPMoveAction*>(plan[0])->GetEndPoint(), to);
        ASSERT_NE(dynamic_cast<WaitAction*>(plan[1]), nullptr);
        EXPECT_TRUE(plan[0]->IsQueued() && plan[1]->IsQueued());
        // Its parent steps it: the game's tick leaves the plan alone.
        restored->RunPlan();
        EXPECT_FALSE(plan[0]->IsRunning());
    }
}

// What a side's record names comes back as the restored entities: the
// unit it controls, its actor, the vehicle it boarded and the group
// following the unit; the load reads the references as the entities they
// are stored as.
TEST_F(SavedWorld, ASidesCurrentUnitAndGroupComeBackAsTheRestoredEntities)
{
    VHPlayer* side = game->GetControlledPlayer();
    ASSERT_NE(side, nullptr);
    auto* first = dynamic_cast<game::InteractiveEntity*>(Named("Scout1"));
    auto* second = dynamic_cast<game::InteractiveEntity*>(Named("Scout2"));
    ASSERT_TRUE(first && second);
    side->SetCurrentUnit(first);
    side->SetActor(second);
    side->SetBoardedVehicle(first);
    ASSERT_TRUE(side->AddToGroup(first));
    ASSERT_TRUE(side->AddToGroup(second));
    ASSERT_TRUE(SaveAs("side_check")) << LogText();
    const unsigned firstKey = first->GetSerial();
    side->SetCurrentUnit(nullptr);
    side->RemoveFromGroup(first);

    ASSERT_TRUE(game->LoadGame("side_check")) << game->GetMessageText() << LogText();
    ASSERT_EQ(identity::SerialOf(game->GetControlledPlayer()), identity::SerialOf(side));
    auto* firstBack = dynamic_cast<game::InteractiveEntity*>(Named("Scout1"));
    auto* secondBack = dynamic_cast<game::InteractiveEntity*>(Named("Scout2"));
    ASSERT_TRUE(firstBack && secondBack);
    EXPECT_NE(firstBack->GetSerial(), firstKey) << "the load makes the scouts anew";
    EXPECT_EQ(identity::SerialOf(side->GetCurrentUnit()), firstBack->GetSerial());
    EXPECT_EQ(identity::SerialOf(side->GetActor()), secondBack->GetSerial());
    EXPECT_EQ(identity::SerialOf(side->GetBoardedVehicle()), firstBack->GetSerial());
    ASSERT_EQ(side->GetGroupCount(), 2u);
    // The group holds the restored scouts: each leaves it once.
    side->RemoveFromGroup(firstBack);
    EXPECT_EQ(side->GetGroupCount(), 1u);
    side->RemoveFromGroup(secondBack);
    EXPECT_EQ(side->GetGroupCount(), 0u);
    EXPECT_EQ(LogText().find("Referencing object as different type"), std::string::npos) << LogText();
    EXPECT_EQ(LogText().find("Not stored object"), std::string::npos) << LogText();
}

// The saved world with the strategic interface's command bar.
class SavedInterface : public SavedWorld {
protected:
    void SetUp() override
    {
        previousParts = GetGameParts();
        GameParts parts = previousParts;
        parts.createStrategicView = []() -> StrategicView* { return new InterfaceBar(); };
        SetGameParts(parts);
        SavedWorld::SetUp();
        bar = dynamic_cast<InterfaceBar*>(game->GetStrategicView());
        ASSERT_NE(bar, nullptr);
        bar->asked = &ui->asked;
    }
    void TearDown() override
    {
        SavedWorld::TearDown();
        SetGameParts(previousParts);
    }

    GameParts previousParts;
    InterfaceBar* bar = nullptr;
};

// The command bar's state and the menu shown come back: the bar selects
// its button when it was open, and the menu is shown again, or else the
// open bar opens.
TEST_F(SavedInterface, TheCommandBarAndTheMenuShownComeBack)
{
    struct Case {
        bool open;
        unsigned state;
        int menu;
        std::vector<std::string> asked;
    } const cases[] = {
        {false, 0, -1, {}},
        {true, 3, -1, {"select 3", "open"}},
        {true, 3, 2, {"select 3", "menu 2"}},
        {false, 5, 4, {"menu 4"}},
    };
    for (const Case& c : cases) {
        bar->m_commandBarOpen = c.open;
        bar->state = c.state;
        ui->menu = c.menu;
        ASSERT_TRUE(SaveAs("interface_check")) << LogText();
        bar->m_commandBarOpen = false;
        bar->state = 0;
        ui->menu = -1;
        ui->asked.clear();
        ASSERT_TRUE(game->LoadGame("interface_check")) << game->GetMessageText();
        EXPECT_EQ(ui->asked, c.asked) << c.open << " " << c.state << " " << c.menu;
    }
}

// A load reads the save's strings into a pool of its own, which goes with
// it: a hundred loads of saves whose tables each hold a string no other has
// leave the engine's pool at its size.
TEST_F(SavedWorld, LoadsLeaveTheEnginesStringPoolAtItsSize)
{
    ASSERT_TRUE(SaveAs("pool_check")) << LogText();
    const std::string path = folder.File("saves/pool_check.save");
    const std::string saved = fsfix::ReadFileText(path);
    ASSERT_GT(saved.size(), 152u);
    const auto* head = reinterpret_cast<const qlr::uchar*>(saved.data());
    // The string table ends the file: a string appended to it is one more
    // of the table's.
    ASSERT_EQ(qlr::LoadLE32(head + 8) + qlr::LoadLE32(head + 12), saved.size());
    ASSERT_TRUE(game->LoadGame("pool_check")) << game->GetMessageText();
    const qlr::uint before = qlr::g_pStatic->Allocated();
    for (int i = 0; i < 100; ++i) {
        const std::string extra = "pool_check_string_" + std::to_string(i);
        std::string variant = saved + extra + std::string(1, '\0');
        qlr::StoreLE32(reinterpret_cast<qlr::uchar*>(variant.data()) + 12,
                       qlr::LoadLE32(head + 12) + static_cast<qlr::uint>(extra.size() + 1));
        fsfix::Write(path, variant);
        ASSERT_TRUE(game->LoadGame("pool_check")) << i << " " << game->GetMessageText();
    }
    EXPECT_EQ(qlr::g_pStatic->Allocated(), before);
    EXPECT_EQ(qlr::g_pStatic->FindString("pool_check_string_7"), nullptr);
}

const char* const kSettledScript = R"(
class MyGame extends CGame
{
}
class Scout extends InteractiveEntity
{
    int rank;
}
class Trooper extends Unit
{
}
)";

// The island's world with a scout, a trooper and a marker of its own file
// (the marker is no entity a save keeps: the world's file makes it again),
// a scout spawned into it, a building the second island built again while
// away, and the trooper's damage particle running.
class SettledSave : public IslandSaveSession {
protected:
    static constexpr int ScoutTemplate = 7;
    void SetUp() override
    {
        IslandSaveSession::SetUp();
        Definitions("<entdef class=\"World\"/>\n<entdef class=\"Scout\"/>\n<entdef class=\"Trooper\"/>\n"
                    "<entdef class=\"NullObject\"/>\n<entdef class=\"ParticleEffect\"/>\n"
                    "<entdef class=\"IslandModel\"/>\n");
        ASSERT_TRUE(LoadAndBind(kSettledScript)) << LogText();
        ai.reset(MakeLibraryAI());
        static_cast<game::GameAIManager*>(ai.get())->SetUnitClassName(ScoutTemplate, "Scout");
        SetAIManager(ai.get());
        previousParticles = GetDamageParticleServices();
        SetDamageParticleServices(&particles);
        // The trooper's damage setting, found again by its definition.
        setting.particle.listId = 3;
        setting.particle.id = 4;
        setting.particle.fireParticle = 66;
        setting.particle.smokeParticle = 67;
        setting.particle.fireThreshold = 0.3f;
        setting.particle.smokeThreshold = 0.6f;
        Units().effectSettings[0] = setting;
        ui.reset(new RecordingUIManager());
        StartIsland("$ent World Mission {\n}\n$ent Scout Scout1 {\n}\n$ent Trooper Trooper1 {\n}\n"
                    "$ent NullObject Marker {\n}\n",
                    ui.get(), false);
        gorgon = std::make_unique<IslandModel>("Gorgon", "Gorgon", "");
        game->AddIsland(gorgon.get());
    }
    void TearDown() override
    {
        IslandSaveSession::TearDown();
        Units().effectSettings.clear();
        SetDamageParticleServices(previousParticles);
        SetAIManager(nullptr);
        gorgon.reset();
    }
    static game::StandInUnitServices& Units()
    {
        return static_cast<game::StandInUnitServices&>(
            static_cast<game::CameraUnitServices&>(game::UnitServices::Get()).GetRest());
    }
    game::GameEntity* Named(const char* name) const
    {
        qlr::BaseWorld* world = game->GetActionWorld();
        return world ? dynamic_cast<game::GameEntity*>(world->FindNamedEntity(qlr::CStr(name))) : nullptr;
    }
    game::GameEntity* WithId(qlr::uint id) const
    {
        qlr::BaseWorld* world = game->GetActionWorld();
        return world ? dynamic_cast<game::GameEntity*>(world->FindEntityByID(id)) : nullptr;
    }
    std::string SaveAndRead(const char* name)
    {
        SaveInfo record("Medusa", savefix::Date(2026, 1, 1), SAVE_USER, SAVE_RECORD_VERSION, name, false);
        EXPECT_TRUE(game->Save(record)) << LogText();
        return fsfix::ReadFileText(folder.File(std::string("saves/") + name + ".save"));
    }

    std::unique_ptr<AIManager> ai;
    gamestandins::StandInDamageParticleServices particles;
    DamageParticleServices* previousParticles = nullptr;
    game::BoneEffectSetting setting;
    std::unique_ptr<RecordingUIManager> ui;
    std::unique_ptr<IslandModel> gorgon;
};

TEST_F(SettledSave, ALoadedGameIsSavedAgainToTheSameBytes)
{
    qlr::Matrix43 at;
    at.SetIdentity();
    at.m[3] = qlr::Vector3(300.0f, 40.0f, 0.0f);
    game::GameEntity* spawned = game->SpawnEntity(1, nullptr, at, ScoutTemplate, false, 0, 0, 0);
    ASSERT_NE(spawned, nullptr);
    const qlr::uint spawnedId = spawned->GetID();
    EXPECT_NE(spawnedId, 0u) << "a spawned unit takes an ID of its own";
    game::RememberedEntity rebuilt;
    rebuilt.entity = 12;
    rebuilt.buildingType = 2;
    rebuilt.templateId = 5;
    rebuilt.owner = 1;
    gorgon->BuildAgain(rebuilt, nullptr);
    auto* trooper = dynamic_cast<game::Unit*>(Named("Trooper1"));
    ASSERT_NE(trooper, nullptr);
    trooper->SetBoneEffect(std::make_unique<game::Unit::BoneEffect>(setting, 5u, 3u));
    trooper->Damage(0.5f, nullptr);
    ASSERT_TRUE(trooper->GetBoneEffect()->anchor.HasParticle()) << "the smoke runs";

    {
        const qlr::Variable* before = game->GetActionWorld()->GetScriptModule()->GetVariable("Marker");
        ASSERT_NE(before, nullptr);
        ASSERT_NE(before->value.GetPtr(), nullptr) << "the world's file names its marker";
    }
    const std::string first = SaveAndRead("settled");
    ASSERT_FALSE(first.empty());
    ASSERT_TRUE(game->LoadGame("settled")) << game->GetMessageText() << LogText();

    // What the save held is back: the spawned scout under its ID, the
    // running smoke, the marker's global naming the marker the world's
    // file made again.
    game::GameEntity* back = WithId(spawnedId);
    ASSERT_NE(back, nullptr) << LogText();
    EXPECT_EQ(back->GetOrigin().x, 300.0f);
    auto* trooperBack = dynamic_cast<game::Unit*>(Named("Trooper1"));
    ASSERT_NE(trooperBack, nullptr);
    ASSERT_NE(trooperBack->GetBoneEffect(), nullptr);
    EXPECT_TRUE(trooperBack->GetBoneEffect()->anchor.HasParticle()) << "the smoke runs again";
    const qlr::Variable* marker = game->GetActionWorld()->GetScriptModule()->GetVariable("Marker");
    ASSERT_NE(marker, nullptr);
    auto* named = static_cast<qlr::Instance*>(marker->value.GetPtr());
    ASSERT_NE(named, nullptr);
    ASSERT_NE(dynamic_cast<game::GameEntity*>(named), nullptr);
    EXPECT_STREQ(dynamic_cast<game::GameEntity*>(named)->GetName(), "Marker");

    const std::string second = SaveAndRead("settled");
    EXPECT_EQ(second.size(), first.size());
    EXPECT_TRUE(second == first) << "saved again, the loaded game gives the bytes it was read from: "
                                 << save_diff::FirstDifference(std::vector<unsigned char>(first.begin(), first.end()),
                                                               std::vector<unsigned char>(second.begin(), second.end()),
                                                               SAVE_FILE_CODE, SAVE_FILE_VERSION, SAVE_FILE_FLAGS);
    // The island's rebuilt building waits for its return.
    const std::vector<game::RememberedEntity> waiting = gorgon->TakeRebuiltBuildings();
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].entity, 12u);
    EXPECT_EQ(waiting[0].templateId, 5);
}

// A save loaded while the game runs brings in a world of its own, which has
// played no frame yet: it goes on at the step the game ran at, so that its
// first frame (the players, the AI and the clocks) is a whole one, as the
// frame after the save was in the game that wrote it.
TEST_F(SettledSave, AGameLoadedWhileItRunsGoesOnAtItsStep)
{
    qlr::BaseWorld* running = game->GetActionWorld();
    ASSERT_NE(running, nullptr);
    running->UpdateTimer(0.05, running->GetTime());
    ASSERT_FALSE(SaveAndRead("stepped").empty());
    ASSERT_TRUE(game->LoadGame("stepped")) << game->GetMessageText() << LogText();
    const qlr::BaseWorld* loaded = game->GetActionWorld();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetTimeSlice(), 0.05);
}

// A load takes down the world it replaces with everything the world held:
// loading the same save again and again leaves the engine holding as many
// blocks and bytes, and the world as many entities, as the load before.
TEST_F(SettledSave, EachLoadOfTheSameSaveLeavesAsMuchHeldAsTheLoadBefore)
{
    ASSERT_FALSE(SaveAndRead("again").empty());
    struct Held {
        int blocks = 0;
        int bytes = 0;
        int entities = 0;
    };
    auto held = [&] {
        Held now;
        now.blocks = qlr::MemoryManager::GetTotalAllocations();
        now.bytes = qlr::MemoryManager::GetTotalAllocated();
        if (const qlr::BaseWorld* world = game->GetActionWorld())
            for (qlr::Entity* it = world->GetNextEntity(nullptr, nullptr); it; it = world->GetNextEntity(it, nullptr))
                ++now.entities;
        return now;
    };
    // The first loads may fill what stays for every later one (caches,
    // names: the second still adds one block of 25 bytes); from the third on
    // nothing may pile up.
    for (int load = 1; load <= 2; ++load)
        ASSERT_TRUE(game->LoadGame("again")) << game->GetMessageText() << LogText();
    const Held first = held();
    ASSERT_GT(first.entities, 0);
    for (int load = 3; load <= 4; ++load) {
        ASSERT_TRUE(game->LoadGame("again")) << game->GetMessageText() << LogText();
        const Held now = held();
        EXPECT_EQ(now.entities, first.entities) << "load " << load;
        EXPECT_EQ(now.blocks, first.blocks) << "load " << load;
        EXPECT_EQ(now.bytes, first.bytes) << "load " << load;
    }
}

// Entity blocks name their class: only classes whose entities a save keeps
// are made (from the island's scripts, in its world); a block without a
// class name names a world entity by its ID and makes none.
TEST_F(SavedWorld, EntityBlocksMakeOnlyEntitiesOfTheKeptClasses)
{
    struct Case {
        const char* className;
        bool made;
    } const cases[] = {
        {"Scout", true},     {"func_terrain", false}, {"MyGame", false},
        {"VHPlayer", false}, {"NoSuchClass", false},  {"", false},
    };
    qlr::MemoryBuffer buffer;
    {
        qlr::CMemoryOutputStream stream(&buffer);
        qlr::SerializeOutputAdapter out(SAVE_FILE_CODE, SAVE_FILE_VERSION, SAVE_FILE_FLAGS, &stream);
        for (const Case& c : cases) {
            out.BeginObject(SaveGameReader::TAG_ENTITY, *c.className ? c.className : nullptr, &c);
            out.WriteUInt32(0);
            out.EndObject();
        }
        ASSERT_TRUE(out.Close());
    }
    buffer.Seek(0);
    qlr::CMemoryInputStream stream(&buffer);
    std::unique_ptr<qlr::StaticBuffer> pool(qlr::CreateStaticBuffer(1 << 16, 0));
    const size_t before = EntitiesOf("Scout").size();
    game->MakeActionWorldCurrent();
    SaveGameReader reader(*game, &stream, pool.get());
    ASSERT_TRUE(reader.IsValid());
    reader.CreateAllObjects();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const void* object = reader.GetObject(static_cast<int>(i));
        bool entity = false;
        for (game::GameEntity* made : reader.GetRestoredEntities())
            entity = entity || object == static_cast<void*>(static_cast<qlr::Instance*>(made));
        EXPECT_EQ(entity, cases[i].made) << cases[i].className;
    }
    ASSERT_EQ(reader.GetRestoredEntities().size(), 1u);
    EXPECT_EQ(identity::SerialOf(reader.GetRestoredEntities()[0]->GetWorld()), identity::SerialOf(game->GetActionWorld()));
    EXPECT_EQ(EntitiesOf("Scout").size(), before + 1);
}

} // namespace
