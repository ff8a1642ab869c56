#include <gtest/gtest.h>

#include "ZeveDed/Core/StartupParams.h"

using Params = std::vector<std::pair<std::string, std::string>>;

namespace {
bool InRoot(const std::string& name, std::string& relative)
{
    const std::string root = "/games/tide/";
    if (name.compare(0, root.size(), root) != 0)
        return false;
    relative = name.substr(root.size());
    return true;
}
} // namespace

TEST(StartupParams, DefaultsStartInTheMenu)
{
    const StartupOptions o = ParseStartupParams({}, nullptr);
    EXPECT_TRUE(o.menuStart);
    EXPECT_EQ(o.campaignName, "nerith");
    EXPECT_EQ(o.playerSide, -1);
    EXPECT_EQ(o.networkMode, 1);
    EXPECT_FALSE(o.autoExit);
    EXPECT_FALSE(o.noSplash);
    EXPECT_FALSE(o.aiSync);
    EXPECT_TRUE(ParseStartupParams({{"aisync", ""}}, nullptr).aiSync);
    // A match keeps step with its AI as well: the same seed plays the same
    // frames.
    EXPECT_TRUE(ParseStartupParams({{"match", "2"}}, nullptr).aiSync);
}

TEST(StartupParams, WorldNamesAbsoluteInARootOrBare)
{
    StartupOptions o = ParseStartupParams({{"/games/tide/worlds/Big.ent", ""}}, InRoot);
    EXPECT_EQ(o.worldName, "worlds/Big.ent");
    EXPECT_FALSE(o.menuStart);
    o = ParseStartupParams({{"Test.ent", ""}}, InRoot);
    EXPECT_EQ(o.worldName, "worlds/Test.ent");
    o = ParseStartupParams({{"/elsewhere/Test.ent", ""}}, InRoot);
    EXPECT_EQ(o.worldName, "worlds//elsewhere/Test.ent");
}

TEST(StartupParams, PlayerSideIgnoresCaseAndUnknownValues)
{
    struct Case {
        const char* value;
        int side;
    } cases[] = {{"neutral", 0}, {"ME", 1}, {"Enemy", 2}, {"friend", -1}, {"", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(ParseStartupParams({{"player", c.value}}, nullptr).playerSide, c.side) << c.value;
}

TEST(StartupParams, NetworkPortsAndModes)
{
    StartupOptions o = ParseStartupParams({{"server", ""}}, nullptr);
    EXPECT_EQ(o.networkMode, 2);
    EXPECT_EQ(o.networkPort, 9234);
    EXPECT_FALSE(o.menuStart);
    o = ParseStartupParams({{"client", "7000"}}, nullptr);
    EXPECT_EQ(o.networkMode, 3);
    EXPECT_EQ(o.networkPort, 7000);
    o = ParseStartupParams({{"client", "7000"}, {"server", "8000"}}, nullptr);
    EXPECT_EQ(o.networkMode, 2);
    EXPECT_EQ(o.networkPort, 8000);
    o = ParseStartupParams({{"server", "99999999999"}}, nullptr);
    EXPECT_EQ(o.networkPort, 9234);
}

TEST(StartupParams, FlagsCampaignLoadAndCaseOfNames)
{
    StartupOptions o = ParseStartupParams(
        {{"autoexit", ""}, {"campaign", "none"}, {"nosplash", ""}, {"nowaitres", "1"}, {"inputscript", "/tmp/k.txt"}},
        nullptr);
    EXPECT_EQ(o.inputScript, "/tmp/k.txt");
    EXPECT_TRUE(o.autoExit);
    EXPECT_TRUE(o.noSplash);
    EXPECT_TRUE(o.noWaitResources);
    EXPECT_EQ(o.campaignName, "none");
    EXPECT_TRUE(o.menuStart);
    o = ParseStartupParams({{"load", "slot1"}}, nullptr);
    EXPECT_EQ(o.loadName, "slot1");
    EXPECT_FALSE(o.menuStart);
    o = ParseStartupParams({{"AutoExit", ""}, {"nowaitres", "0"}}, nullptr);
    EXPECT_FALSE(o.autoExit);
    EXPECT_FALSE(o.noWaitResources);
    EXPECT_EQ(o.inputScript, "");
}
