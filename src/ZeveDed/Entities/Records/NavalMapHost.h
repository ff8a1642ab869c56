// What a naval record asks of its ship entity while it moves on the
// strategic map: the ship's route processing (a running path search
// advanced; the route turned into legs to be searched or sailed, false for
// an empty route) and the sails taken in when the path ends. The naval
// vehicles implement it; a ship entity without it has no route to follow.
#pragma once

namespace game {

class NavalMapHost {
public:
    virtual ~NavalMapHost() = default;
    virtual void UpdatePathSearch() = 0;
    virtual bool ProcessRoute() = 0;
    virtual void StopSail() = 0;
};

} // namespace game
