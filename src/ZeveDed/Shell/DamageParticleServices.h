// What an entity's damage visuals ask of the game's parts that are not the
// entity's own: the damage-particle definitions of an entity type (the
// preloaded damage effects of its template), and the particle entities
// that show them (the game world's "ParticleEffect"). The game's set-up
// chooses the one the entities reach (SetDamageParticleServices).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math/qlr_matrix.h"

namespace qlr {
class Entity;
}

// One damage-particle definition of an entity type: where it is kept (the
// entity template's ID and its position in that template's list), its
// name, the fire and smoke particle rows (-1: none), the health fractions
// below which each shows, the hit zone it belongs to (-1: the whole
// entity) and the bone-name suffix it is shown at.
struct DamageParticleDefinition {
    std::uint32_t listId = 0;
    std::uint32_t id = 0;
    std::string name;
    int fireParticle = -1;
    int smokeParticle = -1;
    float fireThreshold = 0.0f;
    float smokeThreshold = 0.0f;
    int zone = -1;
    std::string bone;
};

class DamageParticleServices {
public:
    // What a particle entity reports of its particle.
    static constexpr unsigned KindFire = 1;
    static constexpr unsigned KindSmoke = 2;
    // The engine flag an emitter that plays on an entity starts with.
    static constexpr unsigned EmitterAttached = 8192;

    virtual ~DamageParticleServices() = default;

    // ---- the definitions
    // The definitions of the entity template, in their list's order (empty
    // when the template has none). Valid while the session runs.
    virtual const std::vector<DamageParticleDefinition>& GetDefinitions(int entityTemplateId) = 0;
    // The definition kept under the pair; null when there is none.
    const DamageParticleDefinition* FindDefinition(std::uint32_t listId, std::uint32_t id)
    {
        const std::vector<DamageParticleDefinition>& list = GetDefinitions(static_cast<int>(listId));
        return id < list.size() ? &list[id] : nullptr;
    }

    // ---- the particle entities
    // The particle handed to each of these is one Spawn made that still
    // lives: the holder keeps it with its serial (qlr::EntityRef) and asks
    // nothing about one the world freed.
    // A "ParticleEffect" entity made a child of the owner at the local
    // matrix, playing the particle row; marked as riding a vehicle when
    // asked. Null when none could be made.
    virtual qlr::Entity* Spawn(qlr::Entity* owner, int particle, const qlr::Matrix43& local, bool onVehicle) = 0;
    // The particle entity is attached to its owner (its emitter may play).
    virtual bool IsAttached(qlr::Entity* particle) = 0;
    // Its emitter starts with the seed and the engine flags.
    virtual void StartEmitter(qlr::Entity* particle, unsigned seed, unsigned flags) = 0;
    // KindFire and KindSmoke bits of its particle (0: neither).
    virtual unsigned GetKind(qlr::Entity* particle) = 0;
    // Its emitters have played out.
    virtual bool HasFinished(qlr::Entity* particle) = 0;
    // Its emitters start over.
    virtual void Restart(qlr::Entity* particle) = 0;
    // Advanced by the time slice.
    virtual void Advance(qlr::Entity* particle, float timeSlice) = 0;
    // Told to finish (its particles die out) and let go: the caller keeps
    // no link to it.
    virtual void Finish(qlr::Entity* particle) = 0;
};

// The one the entities reach; null while none is chosen.
inline DamageParticleServices*& ChosenDamageParticleServices()
{
    static DamageParticleServices* chosen = nullptr;
    return chosen;
}
inline DamageParticleServices* GetDamageParticleServices()
{
    return ChosenDamageParticleServices();
}
inline void SetDamageParticleServices(DamageParticleServices* services)
{
    ChosenDamageParticleServices() = services;
}
