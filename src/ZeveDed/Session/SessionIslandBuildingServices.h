// The island buildings' services as the game object answers them: the
// buildings it tracks, its command centre and the announcement of one to its
// tactics objects, its first player, the entities of the current island's
// owner, the client's unit messages to the server and the campaign's
// "OnUniPostEvent". The AI's route table, the unit production, the squads,
// the radio and the environment manager's post chain stay with the
// stand-in's answers until those parts land.
#pragma once

#include "ZeveDed/Entities/StandIns/StandInIslandBuildingServices.h"

class CGame;

class SessionIslandBuildingServices : public game::StandInIslandBuildingServices {
public:
    explicit SessionIslandBuildingServices(CGame& game) : m_game(game) {}

    std::vector<game::GameEntity*> GetTrackedBuildings() override;
    game::GameEntity* GetCommandCenter() override;
    void AnnounceCommandCenter(game::GameEntity* centre) override;
    qlr::Instance* GetFirstPlayer() override;
    std::vector<game::GameEntity*> GetIslandOwnerEntities() override;
    void SendUnitMessage(unsigned kind, game::GameEntity* unit) override;
    bool RaiseUniPostEvent(game::GameEntity* post, int kind, int remaining, int total) override;

private:
    CGame& m_game;
};
