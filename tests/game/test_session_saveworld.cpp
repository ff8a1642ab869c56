// A running island saved into the save folder and loaded again into the
// session: the island's interactive entities come back from their records
// (those of the world's file once, not again from the file), with the
// script globals that name them and with their AI objects, in the view the
// game was saved in; the entity blocks of a save make only entities of the
// classes a save keeps.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/SaveGameReader.h"
#include "ZeveDed/Shell/EnvironmentManager.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/GameManager.h"
#include "ZeveDed/Shell/GameWorldManager.h"
#include "ZeveDed/Shell/MusicPlayer.h"
#include "ZeveDed/Shell/SaveInfo.h"
#include "ZeveDed/Shell/UIManager.h"
#include "ZeveDed/World/IslandModel.h"
#include "island_save_session.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_endian.h"
#include "common/qlr_stream.h"
#include "script/qlr_scriptmodule.h"
#include "script/qlr_scriptvariable.h"
#include "standins/GameStandIns.h"
#include "standins/StandInMusicPlayer.h"
#include "support/recording_ui.h"
#include "support/save_writer.h"
#include "world/qlr_baseworld.h"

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

// The interface's command bar and menu as the test sets them, and what a
// load asks of them.
class InterfaceUI : public RecordingUIManager {
public:
    unsigned GetCommandBarState() const override { return state; }
    void SelectCommandBarButton(unsigned button) override { asked.push_back("select " + std::to_string(button)); }
    int GetCurrentMenuId() const override { return menu; }
    void ShowMenuOfKind(int kind) override { asked.push_back("menu " + std::to_string(kind)); }
    void OpenCommandBar() override { asked.push_back("open"); }
    unsigned state = 0;
    int menu = -1;
    std::vector<std::string> asked;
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
    EXPECT_EQ(global->value.GetPtr(), static_cast<void*>(static_cast<qlr::Instance*>(back))) << "the global names the restored scout";
    EXPECT_TRUE(music.IsPlaying("music/battle"));
    EXPECT_TRUE(game->IsMapShown()) << "saved on the map";
    EXPECT_FALSE(game->IsActionShown());
    EXPECT_FALSE(game->IsLoadingGame());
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
    ai->m_pauseEnd = 42.5f;
    ai->m_obstacleIgnoreMask = 0x90;
    ai->SetHealth(0.75f);
    ai->m_attackable = false;
    ai->m_combatBehaviour = 4;
    ai->m_target.entity = second;
    ASSERT_TRUE(SaveAs("ai_check")) << LogText();
    ai->m_behaviour = "Flee";
    const size_t objects = game::EntityAI::All().size();

    ASSERT_TRUE(game->LoadGame("ai_check")) << game->GetMessageText() << LogText();
    auto* back = dynamic_cast<game::InteractiveEntity*>(Named("Scout1"));
    auto* otherBack = dynamic_cast<game::InteractiveEntity*>(Named("Scout2"));
    ASSERT_TRUE(back && otherBack);
    ASSERT_NE(back, first);
    game::EntityAI* restored = back->GetAI();
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetEntity(), back);
    EXPECT_TRUE(restored->m_hasHandler);
    EXPECT_EQ(restored->m_stance, 3);
    EXPECT_EQ(restored->m_behaviour, "Guard");
    EXPECT_FLOAT_EQ(restored->m_pauseEnd, 42.5f);
    EXPECT_EQ(restored->m_obstacleIgnoreMask, 0x90u);
    EXPECT_FLOAT_EQ(restored->GetHealth(), 0.75f);
    EXPECT_FALSE(restored->m_attackable);
    EXPECT_EQ(restored->m_combatBehaviour, 4u);
    EXPECT_EQ(restored->m_target.entity, otherBack);
    ASSERT_NE(otherBack->GetAI(), nullptr);
    EXPECT_EQ(otherBack->GetAI()->GetEntity(), otherBack);
    EXPECT_FALSE(otherBack->GetAI()->m_hasHandler);
    EXPECT_EQ(game::EntityAI::All().size(), objects) << "the replaced entities' objects are gone, none is left over";
    EXPECT_EQ(LogText().find("not presented in TOC"), std::string::npos) << LogText();
}

// The command bar's state and the menu shown come back: the bar selects
// its button when it was open, and the menu is shown again, or else the
// open bar opens.
TEST_F(SavedWorld, TheCommandBarAndTheMenuShownComeBack)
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
        ui->m_commandBarOpen = c.open;
        ui->state = c.state;
        ui->menu = c.menu;
        ASSERT_TRUE(SaveAs("interface_check")) << LogText();
        ui->m_commandBarOpen = false;
        ui->state = 0;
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
    EXPECT_EQ(reader.GetRestoredEntities()[0]->GetWorld(), game->GetActionWorld());
    EXPECT_EQ(EntitiesOf("Scout").size(), before + 1);
}

} // namespace
