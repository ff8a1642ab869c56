#include "standins/StandInDamageParticleServices.h"

#include <memory>

#include "ZeveDed/Shell/SessionTables.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/generated/TemplateRecords.h"
#include "world/qlr_entity.h"
#include "world/qlr_entitymanager.h"

namespace gamestandins {

namespace {

int ParticleRowOf(const CParticlesTemplate* row)
{
    return row && row->ID != -1 ? row->ID : -1;
}

const CParticlesTemplate* ParticlesRow(int id)
{
    DataTemplateStore* store = DataTemplateStore::GetInstance();
    const CParticlesTemplateList* list = store ? store->GetParticlesList() : nullptr;
    if (!list || id == -1)
        return nullptr;
    const CParticlesTemplate* row = list->Get(id);
    return row && row->ID == id ? row : nullptr;
}

} // namespace

const std::vector<DamageParticleDefinition>& StandInDamageParticleServices::GetDefinitions(int entityTemplateId)
{
    std::vector<DamageParticleDefinition>& list = m_lists[entityTemplateId];
    list.clear();
    const DamageEffects* effects = GetSessionTables().FindDamageEffects(entityTemplateId);
    if (!effects)
        return list;
    for (const std::unique_ptr<DamageEffect>& effect : effects->effects) {
        const CDamageTemplate* row = effect->row;
        if (!row)
            continue;
        DamageParticleDefinition definition;
        definition.listId = static_cast<std::uint32_t>(entityTemplateId);
        definition.id = static_cast<std::uint32_t>(effect->index);
        definition.name = row->Name;
        definition.fireParticle = ParticleRowOf(row->FireParticleRef);
        definition.smokeParticle = ParticleRowOf(row->SmokeParticleRef);
        definition.fireThreshold = effect->fireFraction;
        definition.smokeThreshold = effect->smokeFraction;
        definition.zone = effect->firstLinkedId;
        definition.bone = row->BoneSuffix;
        list.push_back(std::move(definition));
    }
    return list;
}

qlr::Entity* StandInDamageParticleServices::Spawn(qlr::Entity* owner, int particle, const qlr::Matrix43& local,
                                                  bool onVehicle)
{
    qlr::EntityManager* manager = qlr::g_pEntityManager;
    if (!owner || !manager || !owner->GetWorld())
        return nullptr;
    qlr::Entity* entity = manager->CreateEntity(owner->GetWorld(), nullptr, qlr::CStr("ParticleEffect"));
    if (!entity)
        return nullptr;
    const bool attached = !refuseAttach && owner->AddChild(entity, 0);
    if (attached)
        entity->SetMatrix(local * owner->IGetMatrix());
    DropFreed();
    Particle& record = m_particles[entity->GetSerial()] = Particle();
    record.entity = qlr::EntityRef(entity);
    record.owner = owner;
    record.attached = attached;
    record.row = particle;
    record.onVehicle = onVehicle;
    log.push_back("spawn " + std::to_string(particle) + (onVehicle ? " vehicle" : ""));
    return entity;
}

bool StandInDamageParticleServices::IsAttached(qlr::Entity* particle)
{
    const Particle* record = Find(particle);
    return record && record->attached;
}

void StandInDamageParticleServices::StartEmitter(qlr::Entity* particle, unsigned seed, unsigned flags)
{
    Particle* record = Find(particle);
    if (!record)
        return;
    record->started = true;
    record->seed = seed;
    record->flags = flags;
    log.push_back("start " + std::to_string(record->row) + " flags " + std::to_string(flags));
}

unsigned StandInDamageParticleServices::GetKind(qlr::Entity* particle)
{
    const CParticlesTemplate* row = ParticlesRow(RowOf(particle));
    if (!row)
        return 0;
    return (row->Fire ? KindFire : 0u) | (row->Smoke ? KindSmoke : 0u);
}

bool StandInDamageParticleServices::HasFinished(qlr::Entity* particle)
{
    const Particle* record = Find(particle);
    return record && record->finished;
}

void StandInDamageParticleServices::Restart(qlr::Entity* particle)
{
    Particle* record = Find(particle);
    if (!record)
        return;
    record->finished = false;
    record->advanced = 0.0f;
    ++record->restarts;
}

void StandInDamageParticleServices::Advance(qlr::Entity* particle, float timeSlice)
{
    if (Particle* record = Find(particle))
        record->advanced += timeSlice;
}

void StandInDamageParticleServices::Finish(qlr::Entity* particle)
{
    const Particle* record = Find(particle);
    if (!record)
        return;
    log.push_back("finish " + std::to_string(record->row));
    qlr::Entity* owner = record->owner;
    const bool attached = record->attached;
    m_particles.erase(particle->GetSerial());
    // An entity the world deleted has left its owner's children: it is not
    // touched again. One that never joined them is deleted at once.
    bool alive = !attached;
    for (qlr::Entity* child = owner ? owner->GetChildren() : nullptr; child && !alive; child = child->GetSibling())
        alive = child == particle;
    if (alive && !particle->IsDeleted())
        particle->Delete();
}

void StandInDamageParticleServices::MarkFinished(qlr::Entity* particle)
{
    if (Particle* record = Find(particle))
        record->finished = true;
}

int StandInDamageParticleServices::RowOf(qlr::Entity* particle) const
{
    const Particle* record = Find(particle);
    return record ? record->row : -1;
}

const std::map<unsigned, StandInDamageParticleServices::Particle>& StandInDamageParticleServices::GetParticles()
{
    DropFreed();
    return m_particles;
}

StandInDamageParticleServices::Particle* StandInDamageParticleServices::Find(const qlr::Entity* particle)
{
    return const_cast<Particle*>(static_cast<const StandInDamageParticleServices*>(this)->Find(particle));
}

const StandInDamageParticleServices::Particle* StandInDamageParticleServices::Find(const qlr::Entity* particle) const
{
    const auto it = particle ? m_particles.find(particle->GetSerial()) : m_particles.end();
    return it != m_particles.end() ? &it->second : nullptr;
}

void StandInDamageParticleServices::DropFreed()
{
    std::erase_if(m_particles, [](const auto& entry) { return !entry.second.entity.Get(); });
}

} // namespace gamestandins
