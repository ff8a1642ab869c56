// The class object of a projectile class: an entity class object whose
// spawn routine is the projectile base's (the rockets' and decoys' order),
// made for the class the object stands for. Script subclasses of a
// projectile class spawn the same way.
#pragma once

#include "ZeveDed/Bridge/EntityClassOf.h"
#include "ZeveDed/Entities/Projectiles/Projectile.h"
#include "ZeveDed/Entities/Projectiles/ProjectileClass.h"

template <class T, class Base> class ProjectileClassOf : public EntityClassOf<T, Base>, public game::ProjectileClass {
public:
    ProjectileClassOf(qlr::ScriptModule* module, const char* name, qlr::uint nativeSize, qlr::Class* super)
        : EntityClassOf<T, Base>(module, name, nativeSize, super)
    {
    }

    game::Projectile* Spawn(game::GameEntity* owner, game::GameEntity* weapon, game::GameEntity* target,
                            const game::LaunchRecord& launch, const ProjectileImpactInfo* info) override
    {
        return game::Projectile::SpawnAs(this, owner, weapon, target, launch, info);
    }
    qlr::Class* NewInheritedClass(qlr::ScriptModule* module, const char* name) override
    {
        return new ProjectileClassOf(module, name, this->GetNativeSize(), this);
    }
};
