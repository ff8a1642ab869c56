// The spawn layer of an entity: read from its entity data, matched against
// the game's current layer, and kept in a save.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZeveDed/Entities/SpawnLayerLink.h"
#include "support/bench_game.h"
#include "support/memory_save.h"
#include "world/qlr_entitydef.h"
#include "world/qlr_entitysource.h"

namespace spawnlayer_test {

// An entity definition with a "spawnlayer" key and a source over it.
struct LayerSource {
    LayerSource() : def(qlr::CStr("Marker"), nullptr, false), source(&def, qlr::CStr("m1"))
    {
        qlr::EntityDef::Key key;
        key.name = "spawnlayer";
        key.type = qlr::VT_INT;
        def.AddKey(key);
    }
    void Set(const char* layer)
    {
        const char* pairs[] = {"spawnlayer", layer};
        source.SetKeys(1, pairs);
    }
    qlr::EntityDef def;
    qlr::RWEntitySource source;
};

TEST(SpawnLayer, TheLayerComesFromTheSourceAndMatchesTheGamesLayer)
{
    MemorySave pool; // the string pool the definition interns into
    struct Case {
        const char* key; // null: the source has no such key
        int gameLayer;
        bool hasGame;
        int layer;
        bool inCurrent;
    };
    const std::vector<Case> cases = {
        {nullptr, 3, true, 0, true}, // no key: layer 0, part of every layer
        {"0", 3, true, 0, true},
        {"3", 3, true, 3, true},
        {"2", 3, true, 2, false},
        {"2", 0, true, 2, false}, // the game runs layer 0: only layer-0 entities
        {"2", 2, false, 2, false}, // no game: only layer 0 counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key ? c.key : "(none)") + " in game layer " + std::to_string(c.gameLayer));
        LayerSource data;
        if (c.key)
            data.Set(c.key);
        BenchGame game;
        game.spawnLayer = c.gameLayer;
        if (!c.hasGame)
            SetGame(nullptr);
        SpawnLayerLink link;
        link.ReadSpawnLayer(&data.source);
        EXPECT_EQ(link.GetSpawnLayer(), c.layer);
        EXPECT_EQ(link.IsInCurrentSpawnLayer(), c.inCurrent);
    }
}

TEST(SpawnLayer, NoSourceKeepsTheLayer)
{
    MemorySave pool;
    LayerSource data;
    data.Set("5");
    SpawnLayerLink link;
    link.ReadSpawnLayer(&data.source);
    link.ReadSpawnLayer(nullptr);
    EXPECT_EQ(link.GetSpawnLayer(), 5);
}

TEST(SpawnLayer, ASaveKeepsTheLayerAsOneUnsigned32BitValue)
{
    MemorySave save;
    ASSERT_TRUE(save.Save([](qlr::SerializeOutputAdapter& out) { out.WriteUInt32(7); }));
    const std::vector<unsigned char> expected = save.Bytes();

    LayerSource data;
    data.Set("7");
    SpawnLayerLink link;
    link.ReadSpawnLayer(&data.source);
    ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { link.Write(out); }));
    EXPECT_EQ(save.Bytes(), expected);

    SpawnLayerLink loaded;
    ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) { loaded.Read(in); }));
    EXPECT_EQ(loaded.GetSpawnLayer(), 7);
}

} // namespace spawnlayer_test
