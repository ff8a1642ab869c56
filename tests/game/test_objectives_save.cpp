// The objectives in a save: one block per objective of the game holding
// its record in a fixed layout; read back whole into new objectives with
// their tree, or refused whole; and through a whole save and load, the
// game's objectives replaced by the save's, the scripts' references to
// objectives naming the loaded ones, and a save with a broken objective
// refused before the session changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/SaveGameBlocks.h"
#include "ZeveDed/Session/SaveGameReader.h"
#include "ZeveDed/Session/SaveObjectives.h"
#include "ZeveDed/Shell/EnvironmentManager.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/GameWorldManager.h"
#include "ZeveDed/Shell/MusicPlayer.h"
#include "ZeveDed/Shell/SaveInfo.h"
#include "ZeveDed/Strategy/Objective.h"
#include "ZeveDed/Strategy/ObjectiveList.h"
#include "ZeveDed/World/IslandModel.h"
#include "bridge_fixture.h"
#include "island_save_session.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "standins/GameStandIns.h"
#include "standins/StandInMusicPlayer.h"
#include "support/fs_fixture.h"
#include "support/log_capture.h"
#include "support/recording_ui.h"
#include "support/save_writer.h"
#include "support/identity.h"

using namespace bridge_test;

namespace {

// Which objective it is, told by its title and number (each test gives its
// objectives titles of their own); "none" for null.
std::string SavedObjectiveKey(const Objective* objective)
{
    return objective ? std::string(objective->GetTitle()) + " " + std::to_string(objective->GetNumber()) : "none";
}

using ObjectiveBody = std::function<void(qlr::SerializeOutputAdapter&)>;

const SaveInfo kObjectiveSaveRecord("North", savefix::Date(2026, 1, 1), SAVE_USER, SAVE_RECORD_VERSION, "objectives",
                                    false);

// A string pool for the texts read back, installed while it lives.
class ObjectivePool {
public:
    ObjectivePool() : m_saved(qlr::g_pStatic), m_pool(qlr::CreateStaticBuffer(1 << 20, 0))
    {
        qlr::g_pStatic = m_pool.get();
    }
    ~ObjectivePool() { qlr::g_pStatic = m_saved; }
    ObjectivePool(const ObjectivePool&) = delete;
    ObjectivePool& operator=(const ObjectivePool&) = delete;
    qlr::StaticBuffer* Get() const { return m_pool.get(); }

private:
    qlr::StaticBuffer* m_saved;
    std::unique_ptr<qlr::StaticBuffer> m_pool;
};

qlr::MemoryBuffer* ObjectiveFile(const savefix::Bytes& bytes)
{
    auto* buffer = new qlr::MemoryBuffer();
    buffer->Write(bytes.data(), static_cast<qlr::uint>(bytes.size()));
    buffer->Seek(0);
    return buffer;
}

// One objective's record as the layout gives it.
struct ObjectiveRecord {
    const char* text;
    std::vector<const char*> args;
    const char* title;
    qlr::uint status, number;
    bool optional, expanded;
    const void* parent;
    std::vector<const void*> children;
    // The count written; the children's by default.
    qlr::uint count = ~0u;
};

void WriteObjectiveRecord(qlr::SerializeOutputAdapter& out, const ObjectiveRecord& r)
{
    out.WriteUInt16(0); // the script instance's members
    out.WriteUInt16(0); // and threads
    out.WriteString(r.text);
    out.WriteUInt8(static_cast<qlr::uchar>(r.args.size()));
    for (const char* arg : r.args)
        out.WriteString(arg);
    out.WriteString(r.title);
    out.WriteUInt32(r.status);
    out.WriteUInt32(r.number);
    out.WriteBool(r.optional);
    out.WriteBool(r.expanded);
    out.WriteReference(SaveObjectives::TAG, r.parent);
    out.WriteUInt32(r.count != ~0u ? r.count : static_cast<qlr::uint>(r.children.size()));
    for (const void* child : r.children)
        out.WriteReference(SaveObjectives::TAG, child);
}

TEST(ObjectiveSaves, EachObjectiveIsOneBlockOfItsRecordAndReadsBackWithItsTree)
{
    ObjectivePool pool;
    ObjectiveList list;
    Objective* root = list.Create(nullptr, "Archipelago", "#obj_root", 1, false, 10, nullptr);
    Objective* north = list.Create(root, "North", "#obj_north", 2, true, 11, nullptr);
    Objective* west = list.Create(root, "West", "#obj_west", 3, false, 12, nullptr);
    north->SetDescription("#obj_north_n", "3", "ships", "", "x");
    north->SetExpanded(true);
    // One the game does not keep: listed, but it has no block.
    Objective loose(nullptr, "Loose", "#loose", 1, false, 0, nullptr);
    west->AddSubObjective(&loose);
    west->AddSubObjective(north);

    const savefix::Bytes bytes = savefix::WriteSave(kObjectiveSaveRecord, {}, [&](qlr::SerializeOutputAdapter& out) {
        SaveObjectives::Write(out, list);
    });
    const savefix::Bytes layout =
        savefix::WriteSave(kObjectiveSaveRecord, {}, [&](qlr::SerializeOutputAdapter& out) {
            const ObjectiveRecord records[] = {
                {"#obj_root", {}, "Archipelago", 1, 10, false, false, nullptr, {north, west}},
                {"#obj_north_n", {"3", "ships"}, "North", 2, 11, true, true, root, {}},
                {"#obj_west", {}, "West", 3, 12, false, false, root, {&loose, north}},
            };
            const Objective* order[] = {root, north, west};
            for (size_t i = 0; i < 3; ++i) {
                out.BeginObject(SaveObjectives::TAG, nullptr, static_cast<const qlr::Instance*>(order[i]));
                WriteObjectiveRecord(out, records[i]);
                out.EndObject();
            }
        });
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes, layout);
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("OBCT"), std::string::npos)
        << "the tag as a dump shows it";

    std::unique_ptr<qlr::MemoryBuffer> file(ObjectiveFile(bytes));
    file->Seek(17);
    SaveObjectives read;
    ASSERT_TRUE(read.Read(*file, pool.Get(), nullptr));
    EXPECT_EQ(file->Tell(), 17u) << "the reader's place in the file is kept";
    ObjectiveList back;
    read.MoveInto(back);
    ASSERT_EQ(back.Count(), 3u);
    Objective* r = back.Get(0);
    Objective* n = back.Get(1);
    Objective* w = back.Get(2);
    EXPECT_STREQ(r->GetTitle(), "Archipelago");
    EXPECT_EQ(r->GetStatus(), 1);
    EXPECT_EQ(r->GetNumber(), 10);
    EXPECT_EQ(r->GetParent(), nullptr);
    ASSERT_EQ(r->GetSubObjectiveCount(), 2u);
    EXPECT_EQ(SavedObjectiveKey(r->GetSubObjective(0)), SavedObjectiveKey(n));
    EXPECT_EQ(SavedObjectiveKey(r->GetSubObjective(1)), SavedObjectiveKey(w));
    EXPECT_EQ(SavedObjectiveKey(n->GetParent()), SavedObjectiveKey(r));
    EXPECT_TRUE(n->IsOptional());
    EXPECT_TRUE(n->IsExpanded());
    EXPECT_EQ(n->GetStatus(), 2);
    EXPECT_STREQ(n->GetDescription().GetText(), "#obj_north_n");
    ASSERT_EQ(n->GetDescription().GetNumArgs(), 2u);
    EXPECT_STREQ(n->GetDescription().GetArgs()[1], "ships");
    EXPECT_EQ(w->GetStatus(), 3);
    ASSERT_EQ(w->GetSubObjectiveCount(), 1u) << "the objective without a block is passed over";
    EXPECT_EQ(SavedObjectiveKey(w->GetSubObjective(0)), SavedObjectiveKey(n));
}

TEST(ObjectiveSaves, ABrokenObjectiveBlockRefusesThemAll)
{
    ObjectivePool pool;
    LogCapture log;
    // Two objectives at these addresses; each case writes their blocks.
    const int a = 0, b = 0;
    const void* first = &a;
    const void* second = &b;
    const auto block = [](qlr::SerializeOutputAdapter& out, const void* at, const ObjectiveRecord& r) {
        out.BeginObject(SaveObjectives::TAG, nullptr, at);
        WriteObjectiveRecord(out, r);
        out.EndObject();
    };
    // The block opened, with the record up to its description's text.
    const auto head = [](qlr::SerializeOutputAdapter& out, const void* at) {
        out.BeginObject(SaveObjectives::TAG, nullptr, at);
        out.WriteUInt16(0);
        out.WriteUInt16(0);
        out.WriteString("#a");
    };
    const ObjectiveRecord plain{"#a", {}, "A", 1, 1, false, false, nullptr, {}};
    struct Case {
        const char* name;
        ObjectiveBody body;
        bool read;
    };
    const Case cases[] = {
        {"sound",
         [&](auto& out) {
             block(out, first, {"#a", {"1"}, "A", 1, 1, false, false, nullptr, {second}});
             block(out, second, {"#b", {}, "B", 0, 2, true, false, first, {}});
         },
         true},
        {"no objectives", [](auto& out) { out.WriteUInt32(5); }, true},
        {"a reference to nothing of the save",
         [&](auto& out) {
             block(out, first, plain);
             block(out, second, {"#b", {}, "B", 0, 2, true, false, &pool, {}});
         },
         true},
        {"parent of another kind",
         [&](auto& out) {
             out.BeginObject(SaveGameReader::TAG_GAME, nullptr, &pool);
             out.WriteUInt32(1);
             out.EndObject();
             block(out, first, {"#a", {}, "A", 1, 1, false, false, &pool, {}});
         },
         false},
        {"sub-objective of another kind",
         [&](auto& out) {
             out.BeginObject(SaveGameReader::TAG_GAME, nullptr, &pool);
             out.EndObject();
             block(out, first, {"#a", {}, "A", 1, 1, false, false, nullptr, {&pool}});
         },
         false},
        {"parents loop",
         [&](auto& out) {
             block(out, first, {"#a", {}, "A", 1, 1, false, false, second, {}});
             block(out, second, {"#b", {}, "B", 1, 2, false, false, first, {}});
         },
         false},
        {"sub-objectives loop",
         [&](auto& out) {
             block(out, first, {"#a", {}, "A", 1, 1, false, false, nullptr, {second}});
             block(out, second, {"#b", {}, "B", 1, 2, false, false, nullptr, {first}});
         },
         false},
        {"itself below itself",
         [&](auto& out) {
             block(out, first, {"#a", {}, "A", 1, 1, false, false, nullptr, {first}});
         },
         false},
        {"a count past the block",
         [&](auto& out) {
             block(out, second, plain);
             ObjectiveRecord counted = plain;
             counted.count = 0x7fffffff;
             block(out, first, counted);
         },
         false},
        {"a title of another type",
         [&](auto& out) {
             head(out, first);
             out.WriteUInt8(0);
             out.WriteVector3(qlr::Vector3(1.0f, 2.0f, 3.0f));
             out.EndObject();
         },
         false},
        {"cut short at the end",
         [&](auto& out) {
             head(out, first);
             out.EndObject();
         },
         false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<qlr::MemoryBuffer> file(ObjectiveFile(savefix::WriteSave(kObjectiveSaveRecord, {}, c.body)));
        SaveObjectives read;
        EXPECT_EQ(read.Read(*file, pool.Get(), nullptr), c.read) << c.name;
        if (!c.read) {
            EXPECT_EQ(read.Count(), 0u) << c.name << ": nothing is kept";
        }
    }
    // The sound case's two objectives name each other as written.
    std::unique_ptr<qlr::MemoryBuffer> file(
        ObjectiveFile(savefix::WriteSave(kObjectiveSaveRecord, {}, cases[0].body)));
    SaveObjectives read;
    ASSERT_TRUE(read.Read(*file, pool.Get(), nullptr));
    ObjectiveList back;
    read.MoveInto(back);
    ASSERT_EQ(back.Count(), 2u);
    EXPECT_EQ(SavedObjectiveKey(back.Get(1)->GetParent()), SavedObjectiveKey(back.Get(0)));
    EXPECT_EQ(SavedObjectiveKey(back.Get(0)->GetSubObjective(0)), SavedObjectiveKey(back.Get(1)));
    EXPECT_STREQ(back.Get(0)->GetDescription().GetArgs()[0], "1");
}

// ---------------------------------------------------------------------------
// Through a whole save and load of a running island.

const char* const kObjectiveSaveScript = R"(
class MyGame extends CGame
{
}
class Campaign
{
    Objective goal;
}
Campaign campaign;
Campaign InitCampaign(int first)
{
    campaign = new Campaign;
    return campaign;
}
void Build(CGame g)
{
    Objective root = g.CreateObjective(NULL, "Archipelago", "#obj_root", 1, false, 10);
    campaign.goal = g.CreateObjective(root, "North", "#obj_north", 2, true, 11);
    campaign.goal.SetDescription("#obj_north_n", "3", "", "", "");
    g.CreateObjective(root, "West", "#obj_west", 0, false, 12);
}
)";

class ObjectivesInASave : public IslandSaveSession {
protected:
    void SetUp() override
    {
        IslandSaveSession::SetUp();
        Definitions("<entdef class=\"World\"/>\n<entdef class=\"IslandModel\"/>\n");
        ASSERT_TRUE(LoadAndBind(kObjectiveSaveScript)) << LogText();
        StartIsland("$ent World Mission {\n}\n", &ui, true);
    }
    Objective* Goal() const
    {
        qlr::IVariable* goal = GetCampaign() ? GetCampaign()->GetIVariable("goal") : nullptr;
        return goal ? static_cast<Objective*>(static_cast<qlr::Instance*>(goal->p)) : nullptr;
    }
    void SetGoal(Objective* objective)
    {
        GetCampaign()->GetIVariable("goal")->p = static_cast<qlr::Instance*>(objective);
    }
    std::vector<std::string> Titles() const
    {
        std::vector<std::string> titles;
        for (size_t i = 0; i < game->GetObjectiveCount(); ++i)
            titles.push_back(game->GetObjective(i)->GetTitle());
        return titles;
    }

    RecordingUIManager ui;
};

TEST_F(ObjectivesInASave, TheSavesObjectivesReplaceTheGamesAndTheScriptsNameThem)
{
    ASSERT_NE(context->CallFunction("Build", static_cast<qlr::Instance*>(game)), nullptr) << LogText();
    ASSERT_EQ(game->GetObjectiveCount(), 3u);
    ASSERT_EQ(SavedObjectiveKey(Goal()), SavedObjectiveKey(game->GetObjective(1)));
    game->GetObjective(2)->SetExpanded(true);
    SaveInfo record("Medusa", savefix::Date(2026, 1, 1), SAVE_USER, SAVE_RECORD_VERSION, "objective_check", false);
    ASSERT_TRUE(game->Save(record)) << LogText();

    // What happens after the save is undone by the load.
    game->ClearObjectives();
    SetGoal(nullptr);
    game->CreateObjective(nullptr, "Stray", "#stray", 1, false, 99);
    ASSERT_TRUE(game->LoadGame("objective_check")) << game->GetMessageText() << LogText();

    EXPECT_EQ(Titles(), (std::vector<std::string>{"Archipelago", "North", "West"}));
    Objective* root = game->GetObjective(0);
    Objective* north = game->GetObjective(1);
    Objective* west = game->GetObjective(2);
    EXPECT_EQ(SavedObjectiveKey(Goal()), SavedObjectiveKey(north))
        << "the campaign's reference names the loaded objective";
    EXPECT_TRUE(game->GetObjectives().Contains(Goal())) << "one the game holds";
    EXPECT_EQ(SavedObjectiveKey(north->GetParent()), SavedObjectiveKey(root));
    EXPECT_EQ(SavedObjectiveKey(west->GetParent()), SavedObjectiveKey(root));
    ASSERT_EQ(root->GetSubObjectiveCount(), 2u);
    EXPECT_EQ(SavedObjectiveKey(root->GetSubObjective(1)), SavedObjectiveKey(west));
    EXPECT_EQ(north->GetStatus(), 2);
    EXPECT_EQ(north->GetNumber(), 11);
    EXPECT_TRUE(north->IsOptional());
    EXPECT_TRUE(west->IsExpanded());
    EXPECT_STREQ(north->GetDescription().GetArgs()[0], "3");
    EXPECT_EQ(identity::SerialOf(north->GetClass()), identity::SerialOf(root->GetClass()));
    ASSERT_NE(north->GetClass(), nullptr) << "the loaded objectives are the scripts' objectives";
    EXPECT_STREQ(north->GetClass()->GetName(), "Objective");
}

TEST_F(ObjectivesInASave, ASaveWithABrokenObjectiveIsRefusedBeforeTheSessionChanges)
{
    ASSERT_NE(context->CallFunction("Build", static_cast<qlr::Instance*>(game)), nullptr) << LogText();
    const std::vector<std::string> titles = Titles();
    const std::string goal = SavedObjectiveKey(Goal());
    ASSERT_NE(goal, "none");
    const int ints[2] = {};
    const savefix::Bytes bytes = savefix::WriteSave(kObjectiveSaveRecord, {}, [&](qlr::SerializeOutputAdapter& out) {
        out.WriteString("1.5.0026");
        out.WriteString("full");
        out.WriteUInt32(0);
        out.WriteUInt8(1);
        out.WriteString("worlds/Mission.ent");
        out.WriteUInt32(2);   // control mode
        out.WriteBool(false); // action view
        out.WriteUInt32(0);   // resources
        out.WriteUInt32(0);   // cutscenes
        out.WriteBool(false); // command bar
        out.WriteUInt32(0);
        out.WriteInt32(-1);
        SaveGameBlocks::WriteMusic(out, MusicPlayer::SavedState{});
        out.WriteBool(true); // the world
        out.WriteUInt32(0);  // entity IDs
        out.WriteUInt32(0);  // pending unit records
        out.SetDescription("Medusa");
        // Two objectives, each the other's parent.
        out.BeginObject(SaveObjectives::TAG, nullptr, &ints[0]);
        WriteObjectiveRecord(out, {"#a", {}, "A", 1, 1, false, false, &ints[1], {}});
        out.EndObject();
        out.BeginObject(SaveObjectives::TAG, nullptr, &ints[1]);
        WriteObjectiveRecord(out, {"#b", {}, "B", 1, 2, false, false, &ints[0], {}});
        out.EndObject();
    });
    fsfix::WriteBytes(folder.File("saves/broken_objectives.save"), bytes);
    const int controlMode = game->GetControlMode();
    EXPECT_FALSE(game->LoadGame("broken_objectives"));
    EXPECT_STREQ(game->GetMessageText(), "#system_load_cannotload");
    EXPECT_EQ(Titles(), titles);
    EXPECT_EQ(SavedObjectiveKey(Goal()), goal);
    EXPECT_TRUE(game->GetObjectives().Contains(Goal())) << "one the game holds";
    EXPECT_EQ(SavedObjectiveKey(game->GetObjective(1)), goal);
    EXPECT_EQ(game->GetControlMode(), controlMode);
    EXPECT_FALSE(game->IsLoadingGame());
}

} // namespace
