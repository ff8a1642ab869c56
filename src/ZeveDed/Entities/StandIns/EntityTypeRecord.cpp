#include "ZeveDed/Entities/StandIns/EntityTypeRecord.h"

#include "core/qlr_logseam.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/generated/TemplateLists.h"
#include "datalib/generated/TemplateRecords.h"

namespace game {

namespace {

// The records and styles of one store, known by its serial (0: none): a
// store made later in the memory of one that went is another store.
// Styles are kept by their row's ID (IDs are unique within the table).
struct Cache {
    unsigned store = 0;
    std::map<int, std::unique_ptr<EntityTypeRecord>> records;
    std::map<int, std::unique_ptr<EntityStyleInfo>> styles;
};

Cache& TheCache()
{
    static Cache cache;
    return cache;
}

Cache& CacheFor(const DataTemplateStore* store)
{
    Cache& cache = TheCache();
    const unsigned serial = store ? store->GetSerial() : 0;
    if (cache.store != serial) {
        cache.records.clear();
        cache.styles.clear();
        cache.store = serial;
    }
    return cache;
}

} // namespace

EntityTypeRecord::EntityTypeRecord(const CEntityTemplate* entity) : m_entity(entity)
{
    for (const CMountPointTemplate* mount : entity->MountPointViaEntityMountPoint) {
        Slot slot;
        slot.mount = mount;
        if (mount) {
            for (const CItemTemplate* item : mount->ItemViaItemMountPoint)
                if (item)
                    slot.allowedItems.push_back(item->ID);
            slot.side = mount->ID == 4108 ? 1 : (mount->ID == 4109 ? 2 : 0);
        }
        m_slots.push_back(slot);
    }
}

EntityTypeRecord* EntityTypeRecord::Find(int listId)
{
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    Cache& cache = CacheFor(store);
    if (listId < 0 || !store || !store->GetEntityList())
        return nullptr;
    const auto it = cache.records.find(listId);
    if (it != cache.records.end())
        return it->second.get();
    const CEntityTemplate* entity = store->GetEntityList()->GetById(listId);
    if (!entity || entity->ID != listId) {
        // Said once per store: every entity of the list finds no type.
        cache.records[listId] = nullptr;
        qlr::LogSeamF(3, "!!! No Entity row %d: the entities of template list %d have no type and no style", listId,
                      listId);
        return nullptr;
    }
    auto& slot = cache.records[listId];
    slot.reset(new EntityTypeRecord(entity));
    return slot.get();
}

const EntityStyleInfo* EntityTypeRecord::StyleOf(const CEntityStyleTemplate* row)
{
    if (!row || row->ID < 0)
        return nullptr;
    Cache& cache = CacheFor(DataTemplateStore::GetInstance());
    auto& info = cache.styles[row->ID];
    if (!info)
        info = std::make_unique<EntityStyleInfo>(*row);
    return info.get();
}

void EntityTypeRecord::ForgetAll()
{
    Cache& cache = TheCache();
    cache.records.clear();
    cache.styles.clear();
    cache.store = 0;
}

const EntityStyleInfo* EntityTypeRecord::GetStyle(int id) const
{
    for (const CEntityStyleTemplate* style : m_entity->EntityStyleByEntity)
        if (style && style->ID == id)
            return StyleOf(style);
    return nullptr;
}

const EntityStyleInfo* EntityTypeRecord::GetDefaultStyle() const
{
    return StyleOf(m_entity->DefaultStyleRef);
}

const CItemTemplate* EntityTypeRecord::GetDefaultArmour() const
{
    const CItemTemplate* armour = m_entity->DefaultArmorRef;
    return armour && armour->ID >= 0 ? armour : nullptr;
}

} // namespace game
