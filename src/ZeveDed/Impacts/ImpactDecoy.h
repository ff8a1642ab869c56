// What the impact manager asks of a listed decoy: how strongly it draws a
// guided projectile. A decoy projectile implements it; an entity listed
// without it draws with strength 0.
#pragma once

class ImpactDecoy {
public:
    virtual float GetDecoyStrength() const = 0;

protected:
    ~ImpactDecoy() = default;
};
