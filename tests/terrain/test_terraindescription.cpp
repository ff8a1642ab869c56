// The terrain's description from its entity's keys and from the older XML
// file: defaults, validity, the layer limit, the older file's blocks per
// tile and its z offset.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "files/qlr_xml.h"
#include "support/log_capture.h"
#include "terrain/qlr_terraindescription.h"
#include "terrain/qlr_terrainkeys.h"
#include "terrain_fixture.h"

namespace terrain_test {
namespace {

using namespace qlr;

const std::map<std::string, std::string> kValid = {
    {"width", "512"}, {"height", "256"}, {"blockspertile", "4"}, {"unitscale", "2"}, {"heightscale", "0.5"}};

TEST(TerrainDescriptionTest, KeysAndTheirValidity)
{
    struct Case {
        const char* what;
        std::map<std::string, std::string> changes;
        bool valid;
    };
    const Case cases[] = {
        {"as given", {}, true},
        {"width 31", {{"width", "31"}}, false},
        {"height 31", {{"height", "31"}}, false},
        {"unit scale 0", {{"unitscale", "0"}}, false},
        {"blocks per tile 0", {{"blockspertile", "0"}}, false},
        {"negative width", {{"width", "-512"}}, false},
    };
    for (const Case& c : cases) {
        auto keys = kValid;
        for (const auto& [k, v] : c.changes)
            keys[k] = v;
        TerrainDescription d;
        bool coords = true;
        bool named = true;
        d.ReadKeys(MapKeys(keys), &coords, &named);
        EXPECT_EQ(d.IsValid(), c.valid) << c.what;
        EXPECT_FALSE(coords) << c.what;
        EXPECT_FALSE(named) << c.what;
    }
    TerrainDescription d;
    auto keys = kValid;
    keys["coords"] = "10 20 30";
    keys["name"] = "isle";
    bool coords = false;
    bool named = false;
    d.ReadKeys(MapKeys(keys), &coords, &named);
    EXPECT_TRUE(coords);
    EXPECT_TRUE(named);
    EXPECT_STREQ(d.name.cstr(), "isle");
    EXPECT_EQ(d.coords, Vector3(10, 20, 30));
    EXPECT_EQ(d.width, 512);
    EXPECT_EQ(d.height, 256);
    EXPECT_EQ(d.blocksPerTile, 4);
    EXPECT_EQ(d.unitScale, 2.0f);
    EXPECT_EQ(d.heightScale, 0.5f);
    EXPECT_EQ(d.materialParams[0], 17920.0f);
    EXPECT_EQ(d.materialParams[1], 12800.0f);
    // An empty name counts as none; no keys keep the defaults.
    TerrainDescription empty;
    empty.ReadKeys(MapKeys(std::map<std::string, std::string>{{"name", ""}}), &coords, &named);
    EXPECT_FALSE(named);
    EXPECT_FALSE(coords);
    EXPECT_EQ(empty.heightScale, 1.0f);
    EXPECT_FALSE(empty.IsValid());
}

TEST(TerrainDescriptionTest, NamesThatLeaveTheFolderAreRefused)
{
    const struct {
        std::string name;
        bool taken;
    } cases[] = {
        {"isle", true},           {"sub/isle", true},         {"../isle", false}, {"a/../../b", false},
        {"/etc/isle", false},     {"\\share\\isle", false}, {"c:isle", false},  {std::string(255, 'n'), true},
        {std::string(256, 'n'), false},
    };
    for (const auto& c : cases) {
        TerrainDescription d;
        bool named = false;
        LogCapture log;
        d.ReadKeys(MapKeys(std::map<std::string, std::string>{{"name", c.name}}), nullptr, &named);
        EXPECT_EQ(named, c.taken) << c.name;
        EXPECT_STREQ(d.name.cstr(), c.taken ? c.name.c_str() : "") << c.name;
        ASSERT_EQ(log.lines.size(), c.taken ? 0u : 1u) << c.name;
        if (!c.taken) {
            EXPECT_EQ(log.lines[0].rfind("4 Terrain: name \"", 0), 0u) << c.name;
        }
    }
}

TEST(TerrainDescriptionTest, LayersStopAtTheFirstEmptyOneAndAtSixteen)
{
    auto keys = kValid;
    for (int i = 1; i <= 20; ++i)
        keys["layer" + std::to_string(i)] = "terrain/rock" + std::to_string(i);
    LogCapture log;
    TerrainDescription full;
    full.ReadKeys(MapKeys(keys));
    ASSERT_EQ(full.layers.Count(), 16u);
    EXPECT_STREQ(full.layers[15].cstr(), "terrain/rock16");
    EXPECT_EQ(log.lines, std::vector<std::string>{"0 Terrain: more layers are defined than allowed"});

    keys["layer3"] = "";
    TerrainDescription cut;
    cut.ReadKeys(MapKeys(keys));
    ASSERT_EQ(cut.layers.Count(), 2u);
    EXPECT_STREQ(cut.layers[1].cstr(), "terrain/rock2");
}

TEST(TerrainDescriptionTest, TheOlderFile)
{
    struct Case {
        const char* what;
        const char* xml;
        bool read;
        int blocksPerTile;
        Vector3 coords;
        uint layers;
        bool olderLine;
    };
    const Case cases[] = {
        {"blocks per tile", "<T><Info Width='512' Height='512' UnitScale='2' BlocksPerTile='8'/></T>", true, 8,
         Vector3(0, 0, 32768), 0, false},
        {"tiles along x", "<T><Info Width='512' Height='512' UnitScale='2' TilesX='4'/></T>", true, 4,
         Vector3(0, 0, 32768), 0, true},
        {"neither", "<T><Info Width='512' Height='512' UnitScale='2'/></T>", true, 1, Vector3(0, 0, 32768), 0, false},
        {"position", "<T><Info Width='64' Height='64' UnitScale='1' Position='10, 20\t30'/></T>", true, 1,
         Vector3(10, 20, 32798), 0, false},
        {"short position", "<T><Info Width='64' Height='64' UnitScale='1' Position='7'/></T>", true, 1,
         Vector3(7, 0, 32768), 0, false},
        {"layers", "<T><Info Width='64' Height='64' UnitScale='1'/><Layers><Layer1 Material='a'/>"
                   "<Layer2 Material='b'/><Layer4 Material='d'/></Layers></T>",
         true, 1, Vector3(0, 0, 32768), 2, false},
        {"a layer without material", "<T><Info Width='64' Height='64' UnitScale='1'/><Layers><Layer1 Material='a'/>"
                                     "<Layer2/><Layer3 Material='c'/></Layers></T>",
         true, 1, Vector3(0, 0, 32768), 1, false},
        {"no info", "<T><Layers/></T>", false, 0, Vector3(0, 0, 0), 0, false},
        {"no root", "<!-- nothing -->", false, 0, Vector3(0, 0, 0), 0, false},
    };
    for (const Case& c : cases) {
        TiXmlDocument document;
        document.Parse(c.xml);
        TerrainDescription d;
        LogCapture log;
        EXPECT_EQ(d.ReadOldDescription(document, 33), c.read) << c.what;
        EXPECT_EQ(d.blocksPerTile, c.blocksPerTile) << c.what;
        EXPECT_EQ(d.coords, c.coords) << c.what;
        EXPECT_EQ(d.layers.Count(), c.layers) << c.what;
        EXPECT_EQ(log.lines.size(), c.olderLine ? 1u : 0u) << c.what;
        if (c.olderLine) {
            EXPECT_EQ(log.lines[0], "0 Older format of terrain description file used, remove TilesX, TilesY and "
                                    "replace it with BlocksPerTile");
        }
    }
    // The older file keeps the keys' height scale.
    TerrainDescription d;
    d.heightScale = 3.0f;
    EXPECT_FALSE(d.ReadOldDescription("no/such/file.xml", 33));
    TiXmlDocument document;
    document.Parse("<T><Info Width='64' Height='64' UnitScale='1'/></T>");
    EXPECT_TRUE(d.ReadOldDescription(document, 33));
    EXPECT_EQ(d.heightScale, 3.0f);
    EXPECT_TRUE(d.IsValid());
}

} // namespace
} // namespace terrain_test
