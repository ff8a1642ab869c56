// Stand-in: the damage-particle definitions of the session's damage effects
// (each entity template's Damage rows, in the Damage table's order) and the
// particle entities that show them, recorded. A particle is a "ParticleEffect"
// entity of the game's script classes made a child of its owner; it
// reports fire or smoke from its Particles row, plays until the test says
// it has finished, and is deleted when told to finish while it is still
// its owner's child (one the world has deleted already has left it). The
// records go by the entity's serial and are dropped with the entities the
// world frees: an entity made later in a freed one's memory takes nothing
// of its record.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ZeveDed/Shell/DamageParticleServices.h"
#include "world/qlr_entityref.h"

namespace gamestandins {

class StandInDamageParticleServices : public DamageParticleServices {
public:
    // What the stand-in knows of one particle entity it made.
    struct Particle {
        qlr::EntityRef entity;
        qlr::Entity* owner = nullptr;
        bool attached = false;
        int row = -1;
        bool onVehicle = false;
        bool started = false;
        unsigned seed = 0;
        unsigned flags = 0;
        bool finished = false;
        float advanced = 0.0f;
        int restarts = 0;
    };

    const std::vector<DamageParticleDefinition>& GetDefinitions(int entityTemplateId) override;
    qlr::Entity* Spawn(qlr::Entity* owner, int particle, const qlr::Matrix43& local, bool onVehicle) override;
    bool IsAttached(qlr::Entity* particle) override;
    void StartEmitter(qlr::Entity* particle, unsigned seed, unsigned flags) override;
    unsigned GetKind(qlr::Entity* particle) override;
    bool HasFinished(qlr::Entity* particle) override;
    void Restart(qlr::Entity* particle) override;
    void Advance(qlr::Entity* particle, float timeSlice) override;
    void Finish(qlr::Entity* particle) override;

    // ---- what tests set and read
    // The particle entity has played out.
    void MarkFinished(qlr::Entity* particle);
    // The particle entities alive now (by serial), with what is known of
    // each; the records of those the world freed are dropped first.
    const std::map<unsigned, Particle>& GetParticles();
    // The particle row of a live entity; -1 for any other.
    int RowOf(qlr::Entity* particle) const;
    // Made children refuse their owner (as a particle the world cannot
    // attach).
    bool refuseAttach = false;
    // "spawn <row>[ vehicle]", "start <row> flags <flags>", "finish <row>".
    std::vector<std::string> log;

private:
    // The record of a particle entity the caller holds (null: none).
    Particle* Find(const qlr::Entity* particle);
    const Particle* Find(const qlr::Entity* particle) const;
    void DropFreed();

    std::map<int, std::vector<DamageParticleDefinition>> m_lists;
    std::map<unsigned, Particle> m_particles;
};

} // namespace gamestandins
