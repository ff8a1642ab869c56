#include "ZeveDed/Session/EntityPreloader.h"

#include "ZeveDed/Entities/Interactive/Units/Characters/Character.h"
#include "world/qlr_entitydata.h"
#include "world/qlr_entitydef.h"
#include "world/qlr_entitymanager.h"

unsigned EntityPreloader::Preload(const qlr::EntityData& data)
{
    unsigned characters = 0;
    for (qlr::uint i = 0; i < data.GetNumEntities(); ++i) {
        const qlr::EntitySource* source = data.GetEntity(i);
        const qlr::EntityDef* def = source ? source->GetDefinition() : nullptr;
        if (!def || !def->IsInheritedFrom("Character"))
            continue;
        game::Character::Preload(source, this);
        ++characters;
    }
    m_characters += characters;
    return characters;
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
