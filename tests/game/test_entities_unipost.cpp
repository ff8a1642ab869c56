// The universal post: its entity keys and the order kept to a byte, the
// debug label, completion by building, capture, use and destruction with
// the campaign's post events, the island's post type and purpose, the
// chain of posts and the save record.
#include <gtest/gtest.h>

#include <cstring>

#include "ZeveDed/Entities/Buildings/UniPost.h"
#include "island_building_bench.h"
#include "support/identity.h"
#include "support/log_capture.h"
#include "support/memory_save.h"

namespace island_building_test {

class UniPostTest : public IslandBuildingTest {
protected:
    std::string ExtraKeys() const override
    {
        return "<key name=\"purpose\" type=\"int\"/><key name=\"order\" type=\"int\"/>"
               "<key name=\"radius\" type=\"float\"/>";
    }
    std::string Script() const override
    {
        return "int Built;\nint Hacks;\n"
               "class TestPost extends UniPost\n{\n"
               "    void OnBuilt()\n    {\n        Built = Built + 1;\n    }\n"
               "    void OnHack()\n    {\n        Hacks = Hacks + 1;\n    }\n}\n";
    }
    game::UniPost* Post(const std::string& keys) { return MakeBuilding<game::UniPost>("TestPost", keys); }
    static std::string Label(game::UniPost* post)
    {
        char text[128];
        post->GetLabel(text, sizeof text);
        return text;
    }
};

TEST_F(UniPostTest, TheLabelShowsOrderRadiusAndEachBitOrThreeBlanks)
{
    struct Case {
        const char* keys;
        const char* label;
    } cases[] = {
        // Each word, or its run of three blanks, is followed by one space.
        {"", "idx0 r0 - " "   " " " "   " " " "   " " - " "   " " " "   " " " "   "},
        {" order \"3\"\n radius \"1500\"\n purpose \"32769\"\n",
         "idx3 r1500 - " "H" " " "   " " " "   " " - " "   " " " "comp" " " "   "},
        {" order \"7\"\n radius \"12.4\"\n purpose \"262406\"\n",
         "idx7 r12 - " "   " " " "B" " " "D" " - " "scram" " " "   " " " "unc"},
    };
    for (const Case& c : cases) {
        game::UniPost* post = Post(c.keys);
        ASSERT_NE(post, nullptr);
        EXPECT_EQ(Label(post), c.label) << c.keys;
    }
}

TEST_F(UniPostTest, DestructionCompletesOrFailsThePurpose)
{
    Island().hasCampaign = true;
    struct Case {
        int purpose;
        bool failed;
    } cases[] = {{game::UniPost::DoneWhenDestroyed, false}, {game::UniPost::DoneWhenBuilt, true}, {0, true}};
    for (const Case& c : cases) {
        game::UniPost* post = Post(" radius \"800\"\n purpose \"" + std::to_string(c.purpose) + "\"\n");
        ASSERT_NE(post, nullptr);
        const std::size_t events = Island().postEvents.size();
        post->OnDestroyed();
        EXPECT_TRUE(post->IsPurposeComplemented()) << c.purpose;
        EXPECT_EQ(post->IsPurposeFailed(), c.failed) << c.purpose;
        EXPECT_EQ(post->GetRadius(), 0.0f);
        EXPECT_EQ(post->GetState(), game::Building::Collapsing);
        ASSERT_EQ(Island().postEvents.size(), events + 1);
        const auto& event = Island().postEvents.back();
        EXPECT_EQ(identity::SerialOf(event.post), identity::SerialOf(post));
        EXPECT_EQ(event.kind, game::UniPost::EventDestroyed);
        EXPECT_EQ(event.remaining, 0);
        EXPECT_EQ(event.total, int(events + 1));
    }
    // Without a campaign no event is raised; the rest still runs.
    Island().hasCampaign = false;
    game::UniPost* quiet = Post("");
    ASSERT_NE(quiet, nullptr);
    const std::size_t events = Island().postEvents.size();
    quiet->OnDestroyed();
    EXPECT_TRUE(quiet->IsPurposeFailed());
    EXPECT_EQ(Island().postEvents.size(), events);
}

TEST_F(UniPostTest, ACaptureByUseRunsOnBuiltNotOnHackAndCompletes)
{
    Island().hasCampaign = true;
    game::UniPost* post = Post(" purpose \"1\"\n radius \"600\"\n usetime \"2\"\n useangle \"90\"\n usedistance \"400\"\n");
    game::UniPost* other = Post(" order \"1\"\n purpose \"2\"\n");
    ASSERT_TRUE(post && other);
    auto user = Make();
    user->SetPlayer(Side(2));
    post->Use(user.get(), true);
    EXPECT_EQ(SideOf(post->GetPendingOwner()), 2);
    ASSERT_TRUE(post->IsActivationInProgress());
    for (int i = 0; i < 100 && post->IsActivationInProgress(); ++i)
        post->Frame(0.1f, 0.1f);
    EXPECT_FALSE(post->IsActivationInProgress());
    EXPECT_EQ(IntOf("Built"), 1);
    EXPECT_EQ(IntOf("Hacks"), 0);
    EXPECT_EQ(SideOf(post->GetPlayer()), 2);
    EXPECT_TRUE(post->IsPurposeComplemented());
    EXPECT_FALSE(post->IsPurposeFailed());
    EXPECT_EQ(post->GetRadius(), 0.0f);
    ASSERT_EQ(Island().postEvents.size(), 1u);
    EXPECT_EQ(Island().postEvents[0].kind, game::UniPost::EventHacked);
    // The event comes before the completion: the post still counts.
    EXPECT_EQ(Island().postEvents[0].remaining, 2);
    EXPECT_EQ(Island().postEvents[0].total, 2);
    EXPECT_FALSE(Island().allPostsDone);
    EXPECT_EQ(identity::SerialOf(Island().currentPost), identity::SerialOf(other));
    // A use without its flag, or of a post without the use bit, starts no
    // activation.
    other->Use(user.get(), false);
    other->Use(user.get(), true);
    EXPECT_FALSE(other->IsActivationInProgress());
    // Built, the second completes the chain.
    ASSERT_TRUE(other->HasPurposeFlags(game::UniPost::DoneWhenBuilt));
    other->OnBuilt(Side(2), true);
    EXPECT_TRUE(other->IsPurposeComplemented());
    EXPECT_TRUE(Island().allPostsDone);
}

TEST_F(UniPostTest, TheChainLinksEachPostToTheNextOrder)
{
    game::UniPost* third = Post(" order \"2\"\n purpose \"4\"\n");
    game::UniPost* first = Post(" order \"0\"\n purpose \"4\"\n");
    game::UniPost* second = Post(" order \"1\"\n purpose \"4\"\n");
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(identity::SerialOf(first->GetNextPost()), identity::SerialOf(second));
    EXPECT_EQ(identity::SerialOf(second->GetNextPost()), identity::SerialOf(third));
    EXPECT_EQ(third->GetNextPost(), nullptr);
    EXPECT_EQ(identity::SerialOf(Island().currentPost), identity::SerialOf(first));
    EXPECT_EQ(Island().CountPosts(), 3);
    // Deleted outside edit mode, a post leaves the chain.
    made.erase(std::find(made.begin(), made.end(), second));
    second->Delete();
    EXPECT_EQ(Island().CountPosts(), 2);
    EXPECT_EQ(first->GetNextPost(), nullptr);
    // Posts made in edit mode or while a game loads do not join.
    world->SetEditMode(true);
    ASSERT_NE(Post(" order \"5\"\n"), nullptr);
    world->SetEditMode(false);
    islandGame.loading = true;
    ASSERT_NE(Post(" order \"6\"\n"), nullptr);
    islandGame.loading = false;
    EXPECT_EQ(Island().CountPosts(), 2);
}

TEST_F(UniPostTest, AnOrderBeyondAByteIsClampedOnceAndSurvivesASave)
{
    LogCapture log;
    game::UniPost* post = Post(" order \"300\"\n radius \"750\"\n purpose \"5\"\n");
    game::UniPost* next = Post(" order \"254\"\n");
    ASSERT_TRUE(post && next);
    EXPECT_EQ(post->GetOrder(), 255);
    std::size_t warnings = 0;
    for (const std::string& line : log.lines)
        warnings += line.find("\"order\" 300") != std::string::npos;
    EXPECT_EQ(warnings, 1u);
    ASSERT_EQ(identity::SerialOf(next->GetNextPost()), identity::SerialOf(post));
    post->Uncover(true);

    MemorySave save;
    ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { next->Serialize(out); }));
    game::UniPost* fresh = New<game::UniPost>("TestPost");
    ASSERT_NE(fresh, nullptr);
    made.push_back(fresh);
    islandGame.loading = true;
    ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) { fresh->Serialize(in); }));
    islandGame.loading = false;
    EXPECT_EQ(fresh->GetOrder(), 254);
    EXPECT_EQ(identity::SerialOf(fresh->GetNextPost()), identity::SerialOf(post));
    EXPECT_EQ(Island().CountPosts(), 3) << "a read post joins the chain";

    MemorySave second;
    ASSERT_TRUE(second.Save([&](qlr::SerializeOutputAdapter& out) { post->Serialize(out); }));
    game::UniPost* copy = New<game::UniPost>("TestPost");
    ASSERT_NE(copy, nullptr);
    made.push_back(copy);
    islandGame.loading = true;
    ASSERT_TRUE(second.Load([&](qlr::SerializeInputAdapter& in) { copy->Serialize(in); }));
    islandGame.loading = false;
    EXPECT_EQ(copy->GetOrder(), 255);
    EXPECT_FLOAT_EQ(copy->GetRadius(), 750.0f);
    EXPECT_EQ(copy->GetPurposeFlags(), post->GetPurposeFlags());
    EXPECT_TRUE(copy->IsUncovered());
}

TEST_F(UniPostTest, TheIslandsPostTypeChoosesStyleScramAndPurpose)
{
    struct Case {
        bool island;
        int type;
        int style;
        bool scram;
        std::uint32_t purpose;
    } cases[] = {{false, 0, 41, false, 4}, {true, 0, 41, false, 3}, {true, 5, 42, true, 3 | 0x100},
                 {true, 4, 21, false, 3}};
    for (const Case& c : cases) {
        game::UniPost* post = Post(" purpose \"4\"\n");
        ASSERT_NE(post, nullptr);
        Island().hasIsland = c.island;
        Island().uniPostType = c.type;
        Island().uniPostPurpose = 3;
        const int used = post->SetEntityStyle(21);
        EXPECT_EQ(used, c.style) << c.type;
        EXPECT_EQ(post->HasPurposeFlags(game::UniPost::Scram), c.scram) << c.type;
        EXPECT_EQ(post->GetPurposeFlags(), c.purpose) << c.type;
        Island().hasIsland = false;
    }
    // A type without a row applies no model.
    game::UniPost* post = Post("");
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->SetUniPostType(9, 0), nullptr);
}

TEST_F(UniPostTest, DistanceOutsideTheRadius)
{
    game::UniPost* post = Post(" radius \"100\"\n");
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->GetRange(), 100.0f);
    const qlr::Vector3 at(100.0f, 200.0f, 50.0f);
    EXPECT_EQ(post->DistanceOutsideRadius(at + qlr::Vector3(60.0f, 0.0f, 0.0f)), 0.0f);
    EXPECT_FLOAT_EQ(post->DistanceOutsideRadius(at + qlr::Vector3(0.0f, 300.0f, 400.0f)), 400.0f);
}

} // namespace island_building_test
