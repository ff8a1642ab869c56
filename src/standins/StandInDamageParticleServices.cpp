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
    // A new record: an entity made in the memory of a particle the world
    // deleted (whose record stayed) takes nothing of it.
    Particle& record = m_particles[entity] = Particle();
    record.owner = owner;
    record.attached = attached;
    record.row = particle;
    record.onVehicle = onVehicle;
    log.push_back("spawn " + std::to_string(particle) + (onVehicle ? " vehicle" : ""));
    return entity;
}

bool StandInDamageParticleServices::IsAttached(qlr::Entity* particle)
{
    auto it = m_particles.find(particle);
    return it != m_particles.end() && it->second.attached;
}

void StandInDamageParticleServices::StartEmitter(qlr::Entity* particle, unsigned seed, unsigned flags)
{
    auto it = m_particles.find(particle);
    if (it == m_particles.end())
        return;
    it->second.started = true;
    it->second.seed = seed;
    it->second.flags = flags;
    log.push_back("start " + std::to_string(it->second.row) + " flags " + std::to_string(flags));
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
    auto it = m_particles.find(particle);
    return it != m_particles.end() && it->second.finished;
}

void StandInDamageParticleServices::Restart(qlr::Entity* particle)
{
    auto it = m_particles.find(particle);
    if (it == m_particles.end())
        return;
    it->second.finished = false;
    it->second.advanced = 0.0f;
    ++it->second.restarts;
}

void StandInDamageParticleServices::Advance(qlr::Entity* particle, float timeSlice)
{
    auto it = m_particles.find(particle);
    if (it != m_particles.end())
        it->second.advanced += timeSlice;
}

void StandInDamageParticleServices::Finish(qlr::Entity* particle)
{
    auto it = m_particles.find(particle);
    if (it == m_particles.end())
        return;
    log.push_back("finish " + std::to_string(it->second.row));
    qlr::Entity* owner = it->second.owner;
    const bool attached = it->second.attached;
    m_particles.erase(it);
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
    auto it = m_particles.find(particle);
    if (it != m_particles.end())
        it->second.finished = true;
}

int StandInDamageParticleServices::RowOf(qlr::Entity* particle) const
{
    auto it = m_particles.find(particle);
    return it != m_particles.end() ? it->second.row : -1;
}

} // namespace gamestandins
