// The class object of a projectile class that feeds a weapon's stream (the
// bullets and the lasers): its spawn routine is the class's own (T's
// SpawnStream), made for the class the object stands for. Script subclasses
// spawn the same way.
#pragma once

#include "ZeveDed/Bridge/EntityClassOf.h"
#include "ZeveDed/Entities/Projectiles/Projectile.h"

template <class T, class Base> class StreamProjectileClassOf : public EntityClassOf<T, Base> {
public:
    StreamProjectileClassOf(qlr::ScriptModule* module, const char* name, qlr::uint nativeSize, qlr::Class* super)
        : EntityClassOf<T, Base>(module, name, nativeSize, super)
    {
    }

    game::Projectile* Spawn(game::GameEntity* owner, game::GameEntity* weapon, game::GameEntity* target,
                            const game::LaunchRecord& launch, const ProjectileImpactInfo* info) override
    {
        return T::SpawnStream(this, owner, weapon, target, launch, info);
    }
    qlr::Class* NewInheritedClass(qlr::ScriptModule* module, const char* name) override
    {
        return new StreamProjectileClassOf(module, name, this->GetNativeSize(), this);
    }
};
