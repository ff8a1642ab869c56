// A session of three players and three islands, as a new game makes it:
// what the save tests and the save fuzz program write and read.
#pragma once

#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/World/IslandModel.h"

struct SaveSession {
    IslandModel north{"North", "ISLAND_NORTH", "worlds/North.ent"};
    IslandModel south{"South", "ISLAND_SOUTH", "worlds/South.ent"};
    IslandModel west{"West", "ISLAND_WEST", "worlds/West.ent"};
    CGame game;

    SaveSession()
    {
        for (IslandModel* island : {&north, &south, &west})
            game.AddIsland(island);
        game.AddPlayer("Neutral", 0xff546750u, 0xff546750u, 0xffffffffu);
        game.CreatePlayers();
    }
};
