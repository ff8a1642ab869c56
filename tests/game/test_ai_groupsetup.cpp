// The game's AI reads the group entities of a world as its game data is
// read: each group takes the members its list names, a name that finds no
// entity is told at level 4, and a saved game's load leaves the groups as
// their records made them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "AILib/SquadHandler.h"
#include "ZeveDed/AI/AI.h"
#include "ZeveDed/IslandAI/GroupEntity.h"
#include "island_ai_bench.h"
#include "support/fs_fixture.h"
#include "support/identity.h"

namespace islandai_test {
namespace {

constexpr const char* kFormations = R"(<?xml version="1.0"?>
<formations>
  <formation id="0" coherence="2.0">
    <slot x="0" y="0" z="0"/>
    <slot x="-100" y="0" z="0"/>
  </formation>
</formations>
)";

class GroupSetUp : public IslandAITest {
protected:
    void SetUp() override
    {
        IslandAITest::SetUp();
        fsfix::Write(folder.File("data/scripts/formations.xml"), kFormations);
        manager = &static_cast<AI&>(StartAI());
    }
    void TearDown() override
    {
        for (const auto& [name, entity] : named)
            world->RemoveNamedEntity(qlr::CStr(name.c_str()), entity);
        named.clear();
        IslandAITest::TearDown();
    }
    BenchUnit& Member(const char* name, const qlr::Vector3& at)
    {
        BenchUnit& unit = UnitAt(at);
        world->InsertNamedEntity(qlr::CStr(name), &unit);
        named.emplace_back(name, &unit);
        return unit;
    }
    AI* manager = nullptr;
    std::vector<std::pair<std::string, qlr::Entity*>> named;
};

TEST_F(GroupSetUp, AGroupTakesTheMembersItNamesUnlessASavedGameLoads)
{
    for (const bool loading : {false, true}) {
        SCOPED_TRACE(loading ? "a saved game's load" : "a fresh start");
        BenchUnit& a = Member(loading ? "A1" : "A2", {0.0f, 0.0f, 0.0f});
        BenchUnit& b = Member(loading ? "B1" : "B2", {50.0f, 0.0f, 0.0f});
        const std::string members = loading ? "A1;Nobody;B1;" : "A2;Nobody;B2;";
        auto* group =
            Make<game::GroupEntity>("GroupEntity", " Members \"" + members + "\"\n coords \"100 0 0\"\n");
        ASSERT_NE(group, nullptr);
        ASSERT_NE(group->GetSquad(), nullptr);
        log.lines.clear();
        game.loading = loading;
        manager->LoadGameDataFromWorld(world);
        game.loading = false;
        if (loading) {
            EXPECT_EQ(group->GetNumMembers(), 0);
            EXPECT_EQ(a.GetGroup(), nullptr);
            EXPECT_TRUE(Logged(4).empty());
            continue;
        }
        EXPECT_EQ(group->GetNumMembers(), 2);
        EXPECT_EQ(identity::SerialOf(a.GetGroup()), identity::SerialOf(group));
        EXPECT_EQ(identity::SerialOf(b.GetGroup()), identity::SerialOf(group));
        EXPECT_NE(group->GetSquad()->GetLeader(), nullptr) << "the squad was built";
        EXPECT_EQ(Logged(4),
                  (std::vector<std::string>{"Group unit Nobody is referenced in .ent but not present on map. Remove it!"}));
    }
}

} // namespace
} // namespace islandai_test
