// What a homing missile asks of the entity it flies at: to be warned of it
// every NotifyTime seconds until the entity answers with the missile's
// StopNotify. Interactive entities that react to incoming missiles
// implement it; an entity without it is not warned.
#pragma once

namespace game {

class Projectile;

class MissileWarned {
public:
    virtual void WarnOfMissile(Projectile& missile) = 0;

protected:
    ~MissileWarned() = default;
};

} // namespace game
