// What a naval record asks of its ship entity while it moves on the
// strategic map beyond the record host: the sails taken in when the path
// ends. The carrier implements it; a ship without sails to take in does
// not.
#pragma once

namespace game {

class NavalMapHost {
public:
    virtual ~NavalMapHost() = default;
    virtual void StopSail() = 0;
};

} // namespace game
