// One damage particle of an entity's model: the definition it shows (fire
// and smoke rows, thresholds, hit zone), the particle entity that plays it
// now (null while none does) and the bone it stands at (the animation
// system's extern index and the skeleton node, -1 when the model has none).
// The entity that owns the anchor spawns and stops its particle. The world
// may free the particle first: the anchor keeps it with its serial and then
// has none, so that neither the freed entity nor one made later in its
// memory is reached through it.
#pragma once

#include <cstdint>
#include <functional>

#include "ZeveDed/Shell/DamageParticleServices.h"
#include "core/qlr_serialize.h"
#include "world/qlr_entityref.h"

namespace game {

class DamageParticleAnchor {
public:
    static constexpr std::uint32_t NoIndex = 0xFFFFFFFFu;

    DamageParticleAnchor() = default;
    DamageParticleAnchor(const DamageParticleDefinition& definition, std::uint32_t boneIndex,
                         std::uint32_t nodeIndex)
        : m_definition(definition), m_boneIndex(boneIndex), m_nodeIndex(nodeIndex)
    {
    }
    ~DamageParticleAnchor() { Stop(); }
    DamageParticleAnchor(const DamageParticleAnchor&) = delete;
    DamageParticleAnchor& operator=(const DamageParticleAnchor&) = delete;

    const DamageParticleDefinition& GetDefinition() const { return m_definition; }
    std::uint32_t GetBoneIndex() const { return m_boneIndex; }
    std::uint32_t GetNodeIndex() const { return m_nodeIndex; }
    // The particle entity while it lives; null once the world freed it.
    qlr::Entity* GetParticle() const { return m_particle.Get(); }
    bool HasParticle() const { return GetParticle() != nullptr; }
    // The particle now playing (its owner spawned it).
    void SetParticle(qlr::Entity* particle) { m_particle = qlr::EntityRef(particle); }
    // A record read from a save whose particle played then, and which has
    // none now: its owner starts it again as its health asks.
    bool WantsRestart() const { return m_playedWhenSaved && !GetParticle(); }

    // The playing particle is told to finish and let go (one the world
    // freed is only let go).
    void Stop();
    // A particle that has played out is let go; one still playing is
    // advanced by the time slice.
    void Update(float timeSlice);

    // u32 the definition's list, u32 its place in the list, u32 bone index,
    // u32 node index, the particle entity as an "INST" reference.
    void Serialize(qlr::SerializeOutputAdapter& out) const;
    // The definition is found again among the services' definitions; a
    // record whose definition is not there, or that is cut short, sets the
    // read error and leaves the anchor as it was.
    void Serialize(qlr::SerializeInputAdapter& in);
    // The same record with the definition found by the lookup (false: no
    // definition under the pair).
    using DefinitionLookup =
        std::function<bool(std::uint32_t listId, std::uint32_t id, DamageParticleDefinition& found)>;
    void Serialize(qlr::SerializeInputAdapter& in, const DefinitionLookup& lookup);

private:
    DamageParticleDefinition m_definition;
    qlr::EntityRef m_particle;
    bool m_playedWhenSaved = false;
    std::uint32_t m_boneIndex = NoIndex;
    std::uint32_t m_nodeIndex = NoIndex;
};

} // namespace game
