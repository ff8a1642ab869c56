// The native part of the multiplayer game mode's script object (the script
// class "GameModeScript" and the game's modes extending it), on which the
// network module calls "OnPlayerJoin", "OnEnterGame", "OnDeath" and
// "OnFrag" by name: whether the mode has entered its game.
#pragma once

#include <cstdint>

#include "script/qlr_instance.h"

class GameModeScript : public qlr::Instance {
public:
    // No class yet: the class object binds the instance once it is built.
    GameModeScript() = default;
    ~GameModeScript() override = default;

    // Set when "OnEnterGame" is called on the mode.
    bool HasEnteredGame() const { return m_enteredGame != 0; }
    void SetEnteredGame() { m_enteredGame = 1; }

private:
    std::uint8_t m_enteredGame = 0;
};
