// What a unit action from a peer does to the unit itself once the session
// has read it whole and checked its player and unit: the unit's control
// value (kind 3), its controlled part's value (kind 4) and its part item
// (kind 5). The session carries out the other kinds itself: the player's
// selection and deselection, the carrier's assembly deploy, the dock
// request, the unit's post to the game and the assembly's state record
// with its highlight. The units implement it; Get answers the one chosen
// for the process.
#pragma once

namespace game {
class GameEntity;
} // namespace game

class UnitActionReceiver {
public:
    virtual ~UnitActionReceiver() = default;

    // The receiver the game's set-up chose (ChooseGameParts).
    static UnitActionReceiver& Get();
    static void Choose(UnitActionReceiver* receiver);

    // kind 3, 4 or 5, on the unit the action names; the index and value
    // fields of the kinds that carry them (0 else).
    virtual void Act(unsigned kind, game::GameEntity& unit, unsigned index, float value) = 0;
};
