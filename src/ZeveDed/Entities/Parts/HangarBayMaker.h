// What makes the bay set of a hangar: the units implement it; the game's
// set-up chooses the one in use.
#pragma once

#include <memory>

namespace game {

class GameEntity;
class HangarBaySet;

class HangarBayMaker {
public:
    virtual ~HangarBayMaker() = default;

    static HangarBayMaker& Get();
    static void Install(HangarBayMaker* maker);
    // The game's set-up (ChooseGameParts).
    static void Choose(HangarBayMaker* maker);

    // A new, empty bay set of the hangar (not a carrier's).
    virtual std::unique_ptr<HangarBaySet> Make(GameEntity& hangar) = 0;
};

} // namespace game
