// What the island memory learns of the island's entities: an interactive
// entity that the world names, of the island's owner and not one of a
// carrier's units, is handed to the game as it is removed; a force group
// of the island's forces counts the members that still have their AI.
#include <gtest/gtest.h>

#include <vector>

#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Entities/StandIns/StandInIslandForces.h"
#include "interactive_bench.h"
#include "support/identity.h"

using namespace interactive_test;

namespace {

class IslandMemoryEntitiesTest : public InteractiveTest {};

TEST_F(IslandMemoryEntitiesTest, OnlyTheIslandOwnersNamedEntitiesOutsideStorageAreRemembered)
{
    struct Case {
        const char* what;
        unsigned id;
        int owner;
        bool stored;
        bool island;
        int islandOwner;
        bool remembered;
    } const cases[] = {
        {"the island owner's entity", 7, 1, false, true, 1, true},
        {"no identifier in the world", 0, 1, false, true, 1, false},
        {"another side's entity", 7, 2, false, true, 1, false},
        {"a carrier's unit", 7, 1, true, true, 1, false},
        {"no current island", 7, 1, false, false, 1, false},
        {"an island without owner", 7, 1, false, true, -1, false},
        {"the neutral side's entity on an island without owner", 7, 0, false, true, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto entity = FromKeys("");
        ASSERT_NE(entity->GetOwner(), nullptr);
        entity->GetOwner()->BindPlayer(game.players[size_t(c.owner)].get());
        if (c.stored)
            entity->GetOwner()->SetSlot(3);
        entity->SetID(c.id);
        game.hasIsland = c.island;
        game.islandOwner = c.islandOwner < 0 ? nullptr : game.players[size_t(c.islandOwner)].get();
        EXPECT_EQ(entity->IsRememberedOnRemoval(game), c.remembered);
        // An entity the world names is only disabled by its removal; the
        // game hears of it first.
        game.remembered.clear();
        if (c.id != 0) {
            entity->DestroyEntity();
            EXPECT_EQ(game.remembered.size(), c.remembered ? 1u : 0u);
            if (c.remembered) {
                EXPECT_EQ(identity::SerialOf(game.remembered[0]), identity::SerialOf(entity.get()));
            }
        }
        if (c.stored)
            entity->GetOwner()->SetSlot(game::EntityBasic::NoSlot);
    }
}

TEST_F(IslandMemoryEntitiesTest, AForceGroupCountsTheMembersThatKeepTheirAI)
{
    game::StandInIslandForces forces;
    const size_t harbour = forces.AddGroup("Harbour", 20.0f);
    forces.AddGroup("Hill", 5.0f);
    auto a = FromKeys("");
    auto b = FromKeys("");
    auto c = FromKeys("");
    ASSERT_TRUE(a->CreateAI(false));
    ASSERT_TRUE(b->CreateAI(false));
    for (auto* member : {a.get(), b.get(), c.get()})
        EXPECT_TRUE(forces.AddMember(harbour, member));
    EXPECT_FALSE(forces.AddMember(2, a.get())) << "no such group";
    EXPECT_FALSE(forces.AddMember(harbour, nullptr));
    const auto members = [&forces]() { return identity::SerialsOf(forces.GetGroups()[0].members); };
    EXPECT_EQ(members(), identity::SerialsOf({a.get(), b.get()}))
        << "an entity without its AI is no object of the handler";
    ASSERT_EQ(forces.GetGroups().size(), 2u);
    EXPECT_EQ(forces.GetGroups()[1].name, "Hill");
    EXPECT_EQ(forces.GetGroups()[1].nominalStrength, 5.0f);

    // A member whose AI goes, and one that is deleted, drop out.
    b->DestroyAI();
    EXPECT_EQ(members(), identity::SerialsOf({a.get()}));
    a->BeforeDelete();
    EXPECT_TRUE(members().empty());
    // The world's forces go with it.
    forces.Clear();
    EXPECT_TRUE(forces.GetGroups().empty());
}

} // namespace
