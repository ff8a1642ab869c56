// The spawn routine of a projectile class's class object: the one way a
// projectile comes into being. The bridge's class objects of the projectile
// classes implement it (their script class is what a projectile's impact
// record names); Projectile::SpawnProjectile finds it through the record.
#pragma once

class ProjectileImpactInfo;

namespace game {

class GameEntity;
class Projectile;
struct LaunchRecord;

class ProjectileClass {
public:
    // A new projectile of the class, launched with the record and info for
    // the owner, the weapon and the target (each may be null); null when
    // none can be made.
    virtual Projectile* Spawn(GameEntity* owner, GameEntity* weapon, GameEntity* target, const LaunchRecord& launch,
                              const ProjectileImpactInfo* info) = 0;

protected:
    ~ProjectileClass() = default;
};

} // namespace game
