#include "ZeveDed/Session/EntityPreloader.h"

#include <cstring>

#include "ZeveDed/Entities/Interactive/EntitySourcePreparation.h"
#include "world/qlr_entitydata.h"
#include "world/qlr_entitydef.h"
#include "world/qlr_entitymanager.h"

unsigned EntityPreloader::Preload(const qlr::EntityData& data)
{
    game::EntitySourcePreparation& preparation = game::EntitySourcePreparation::Get();
    unsigned prepared = 0;
    for (qlr::uint i = 0; i < data.GetNumEntities(); ++i) {
        const qlr::EntitySource* source = data.GetEntity(i);
        const qlr::EntityDef* def = source ? source->GetDefinition() : nullptr;
        if (!def)
            continue;
        for (const char* kind : game::EntitySourcePreparation::Kinds) {
            if (!def->IsInheritedFrom(kind))
                continue;
            if (std::strcmp(kind, "Character") == 0)
                ++m_characters;
            preparation.Prepare(kind, source, this);
            ++prepared;
            break;
        }
    }
    return prepared;
}

void EntityPreloader::PreloadEntityWorld(const char* file)
{
    qlr::EntityManager* manager = qlr::g_pEntityManager;
    if (!manager || !file || !*file || !m_worlds.insert(file).second)
        return;
    qlr::EntityData* data = manager->LoadEntityData(qlr::CStr(file), qlr::EntityManager::MODE_RUNTIME, nullptr);
    if (!data)
        return;
    Preload(*data);
    data->Release();
}
