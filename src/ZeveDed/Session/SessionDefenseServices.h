// The defences' services as the game object answers them: the owner of its
// command centre and the campaign's choice of an island defence's style
// ("OnIslandDefenseSpawn", its skill passed back in the third parameter).
// What the AI manager, the player controller and the input records will
// answer stays with the stand-in's values until those parts land.
#pragma once

#include "ZeveDed/Entities/StandIns/StandInDefenseServices.h"

class CGame;

class SessionDefenseServices : public game::StandInDefenseServices {
public:
    explicit SessionDefenseServices(CGame& game) : m_game(game) {}

    qlr::Instance* GetCommandCenterOwner() override;
    bool AskIslandDefenseSpawn(int type, int level, float& skill, int& style) override;

private:
    CGame& m_game;
};
