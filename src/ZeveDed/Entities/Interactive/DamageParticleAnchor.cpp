#include "ZeveDed/Entities/Interactive/DamageParticleAnchor.h"

#include "script/qlr_scriptcontext.h"
#include "world/qlr_entity.h"

namespace game {

void DamageParticleAnchor::Stop()
{
    qlr::Entity* particle = m_particle.Get();
    m_particle = qlr::EntityRef();
    if (!particle)
        return;
    if (DamageParticleServices* services = GetDamageParticleServices())
        services->Finish(particle);
}

void DamageParticleAnchor::Update(float timeSlice)
{
    DamageParticleServices* services = GetDamageParticleServices();
    qlr::Entity* particle = m_particle.Get();
    if (!particle || !services)
        return;
    if (services->HasFinished(particle))
        Stop();
    else
        services->Advance(particle, timeSlice);
}

void DamageParticleAnchor::Serialize(qlr::SerializeOutputAdapter& out) const
{
    out.WriteUInt32(m_definition.listId);
    out.WriteUInt32(m_definition.id);
    out.WriteUInt32(m_boneIndex);
    out.WriteUInt32(m_nodeIndex);
    qlr::Entity* particle = m_particle.Get();
    out.WriteReference(qlr::Entity::INSTANCE_TAG, particle ? static_cast<qlr::Instance*>(particle) : nullptr);
}

void DamageParticleAnchor::Serialize(qlr::SerializeInputAdapter& in)
{
    Serialize(in, [](std::uint32_t listId, std::uint32_t id, DamageParticleDefinition& found) {
        DamageParticleServices* services = GetDamageParticleServices();
        const DamageParticleDefinition* definition = services ? services->FindDefinition(listId, id) : nullptr;
        if (definition)
            found = *definition;
        return definition != nullptr;
    });
}

void DamageParticleAnchor::Serialize(qlr::SerializeInputAdapter& in, const DefinitionLookup& lookup)
{
    const std::uint32_t listId = in.ReadUInt32();
    const std::uint32_t id = in.ReadUInt32();
    const std::uint32_t bone = in.ReadUInt32();
    const std::uint32_t node = in.ReadUInt32();
    // A particle played when the save was made, whether or not the save
    // holds it (a particle entity is not saved).
    const qlr::uint key = in.ReadPointer();
    void* reference = key ? in.ResolveReference(key, qlr::Entity::INSTANCE_TAG) : nullptr;
    DamageParticleDefinition definition;
    if (in.HasReadError() || !lookup(listId, id, definition)) {
        in.SetReadError();
        return;
    }
    auto* instance = static_cast<qlr::Instance*>(reference);
    Stop();
    m_definition = std::move(definition);
    m_boneIndex = bone;
    m_nodeIndex = node;
    m_particle = qlr::EntityRef(instance && qlr::ScriptContext::IsRegisteredInstance(instance)
                                    ? dynamic_cast<qlr::Entity*>(instance)
                                    : nullptr);
    m_playedWhenSaved = key != 0;
}

} // namespace game
