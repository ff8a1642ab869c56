// Makes the path follower of a naval record. The strategy layer implements
// it; the game's set-up chooses the one for the process (none: the records
// make no followers).
#pragma once

#include <memory>

namespace game {

class NavalBasic;
class PathFollower;

class PathFollowerMaker {
public:
    virtual ~PathFollowerMaker() = default;

    static PathFollowerMaker* Get();
    static void Choose(PathFollowerMaker* maker);

    // A follower that moves the record (which owns it and outlives it).
    virtual std::unique_ptr<PathFollower> Make(NavalBasic& record) = 0;
};

} // namespace game
