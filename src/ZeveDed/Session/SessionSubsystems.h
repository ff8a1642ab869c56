// The parts a game session is made of beyond its own state: each carries
// one subsystem of the session (its saves, its action world, the orders of
// its strategic map, the services of its unit records and of their routes,
// what its naval records ask on the map, the island regions, its
// cameras, its message log) and works on
// the session it belongs to. The session owns one set, made with it and
// gone with it; a subsystem that joins the
// session becomes a member here, never a member of the session itself.
#pragma once

#include "ZeveDed/Session/ActionWorldLoader.h"
#include "ZeveDed/Session/GameControllerContext.h"
#include "ZeveDed/Session/GamePointerCursorHost.h"
#include "ZeveDed/Session/SessionPlayerSelection.h"
#include "ZeveDed/Session/IslandRegionMap.h"
#include "ZeveDed/Session/MatchRun.h"
#include "ZeveDed/Session/SessionCameras.h"
#include "ZeveDed/Session/SessionCarrierOrders.h"
#include "ZeveDed/Session/SessionNavalMap.h"
#include "ZeveDed/Session/SessionNavalRoutes.h"
#include "ZeveDed/Session/SessionMessageLog.h"
#include "ZeveDed/Session/SessionSaves.h"
#include "ZeveDed/Session/SessionUnitRecords.h"

class CGame;

struct SessionSubsystems {
    explicit SessionSubsystems(CGame& game)
        : saves(game), worlds(game), carrierOrders(game), unitRecords(game), navalRoutes(game), navalMap(game), controllerContext(game), cameras(game), playerSelection(game), pointerCursor(game), match(game), messageLog(game)
    {
    }
    SessionSubsystems(const SessionSubsystems&) = delete;
    SessionSubsystems& operator=(const SessionSubsystems&) = delete;

    SessionSaves saves;
    ActionWorldLoader worlds;
    SessionCarrierOrders carrierOrders;
    SessionUnitRecords unitRecords;
    SessionNavalRoutes navalRoutes;
    SessionNavalMap navalMap;
    // The sea's regions, one per island, built with the strategic map.
    IslandRegionMap islandRegions;
    // What the local player's controller asks of the session.
    GameControllerContext controllerContext;
    // The action and strategy cameras and what they ask of the session.
    SessionCameras cameras;
    // What the players' selection and target lock and the action
    // dispatcher ask of the session.
    SessionPlayerSelection playerSelection;
    // What the UI manager's pointer cursor asks of the session.
    GamePointerCursorHost pointerCursor;
    // The self-playing match the start parameter asks for.
    MatchRun match;
    // The messages logged in the session, stamped with the campaign time.
    SessionMessageLog messageLog;
};
