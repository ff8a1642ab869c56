// The AI's sides: who is whose enemy (by name, by alliance, and with names
// whose hashes collide), and the waypoint set-up from a direction with its
// arc test.
#include <gtest/gtest.h>

#include <cmath>

#include "AILib/Player.h"
#include "AILib/WPInst.h"

namespace {

TEST(AIPlayer, EnemiesAreSidesOfOtherNamesThatAreNoAllies)
{
    Player red("red", 1, nullptr);
    Player blue("blue", 2, nullptr);
    Player redAgain("red", 3, nullptr);
    // "aa" and "b<" hash alike: 97 * 37 + 97 = 98 * 37 + 60.
    Player aa("aa", 0, nullptr);
    Player bl("b<", 0, nullptr);
    ASSERT_EQ(Player::HashName("aa"), Player::HashName("b<"));

    struct Case {
        const char* what;
        const Player* side;
        const Player* other;
        bool enemy;
    };
    const Case cases[] = {
        {"no other side", &red, nullptr, false},
        {"the side itself", &red, &red, false},
        {"another side of the same name", &red, &redAgain, false},
        {"a side of another name", &red, &blue, true},
        {"and back", &blue, &red, true},
        {"names that only hash alike", &aa, &bl, true},
        {"and back", &bl, &aa, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.side->IsEnemyOf(c.other), c.enemy);
    }
}

TEST(AIPlayer, AnAllyIsNoEnemyOfTheSideThatCountsIt)
{
    Player red("red", 0, nullptr);
    Player blue("blue", 0, nullptr);
    red.AddAlly(blue);
    EXPECT_FALSE(red.IsEnemyOf(&blue));
    EXPECT_TRUE(blue.IsEnemyOf(&red)) << "an alliance is one side's";
    EXPECT_TRUE(red.IsAlly(&blue));
    red.RemoveAlly(blue);
    EXPECT_FALSE(red.IsAlly(&blue));
    EXPECT_TRUE(red.IsEnemyOf(&blue));
    // A side made after an ally went is no ally.
    {
        Player green("green", 0, nullptr);
        red.AddAlly(green);
    }
    Player yellow("yellow", 0, nullptr);
    EXPECT_TRUE(red.IsEnemyOf(&yellow));
}

TEST(AIPlayer, TheNameAndItsHashAreKept)
{
    char name[] = "east";
    Player side(name, 7, nullptr);
    name[0] = 'w';
    EXPECT_STREQ(side.GetName(), "east");
    EXPECT_EQ(side.GetFlag(), 7);
    ASSERT_NE(side.GetHandle(), nullptr);
    EXPECT_EQ(side.GetHandle()->nameHash, Player::HashName("east"));
    EXPECT_STREQ(Player("", 0, nullptr).GetName(), "");
    EXPECT_STREQ(Player(nullptr, 0, nullptr).GetName(), "");
    // Characters count as signed bytes.
    EXPECT_EQ(Player::HashName("\xe9"), 0xFFFFFFE9u);
    EXPECT_EQ(Player::HashName("a\xe9"), 97u * 37u + 0xFFFFFFE9u);
}

TEST(AIWaypoints, InitKeepsTheDirectionGivenAndTheArcDecidesStraightAbove)
{
    struct Case {
        float arc;
        bool above;
    };
    // cos(arc / 2) <= 0 from 180 degrees on.
    const Case cases[] = {{90.0f, false}, {179.0f, false}, {180.0f, true}, {270.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arc);
        WPInst waypoint;
        waypoint.Lock();
        waypoint.Init(qlr::Vector3(5.0f, 5.0f, 0.0f), qlr::Vector3(0.0f, -1.0f, 0.0f), c.arc, 3.0f, WPInst::kCover);
        EXPECT_FALSE(waypoint.IsLocked());
        EXPECT_EQ(waypoint.GetDirection().y, -1.0f);
        EXPECT_EQ(waypoint.GetRange(), 3.0f);
        EXPECT_NEAR(waypoint.GetHalfArcCosine(), std::cos(c.arc * 0.5f * 3.14159265f / 180.0f), 1e-6f);
        EXPECT_EQ(waypoint.InCone(qlr::Vector3(5.0f, 5.0f, 40.0f)), c.above);
        EXPECT_EQ(waypoint.ProvidesCover(qlr::Vector3(5.0f, 5.0f, 40.0f)), c.above);
        EXPECT_TRUE(waypoint.InCone(qlr::Vector3(5.0f, -20.0f, 0.0f))) << "straight ahead";
    }
    // 90 degrees: 45 either side of the direction.
    WPInst waypoint;
    waypoint.Init(qlr::Vector3(0.0f, 0.0f, 0.0f), qlr::Vector3(0.0f, -1.0f, 0.0f), 90.0f, 0.0f, 0);
    EXPECT_NEAR(waypoint.GetHalfArcCosine(), 0.70710678f, 1e-6f);
    EXPECT_TRUE(waypoint.InCone(qlr::Vector3(9.9f, -10.0f, 0.0f)));
    EXPECT_FALSE(waypoint.InCone(qlr::Vector3(10.1f, -10.0f, 0.0f)));
    EXPECT_FALSE(waypoint.ProvidesCover(qlr::Vector3(0.0f, -10.0f, 0.0f))) << "no cover bit";
}

} // namespace
