#include "ZeveDed/Shell/SessionTables.h"

#include "ZeveDed/Core/Helpers.h"
#include "ZeveDed/Shell/TableStorage.h"
#include "common/qlr_memory.h"
#include "datalib/DataTemplateStore.h"
#include "resources/qlr_resourcemanager.h"

namespace {

const char* const kSurfaceNames[SessionTables::SurfaceCount] = {
    "default", "metal",  "iron",  "glass", "plastic", "liquid", "slime", "beton", "rubber",
    "flesh",   "stone",  "gravel", "sand", "grass",   "wood",   "snow",  "lava",  "field"};

// Empties the table, then enters what make builds of each row of the list
// under the row's ID (the table's dummy row left out).
template <class List, class Table, class Make>
void RefillSessionTable(const List* list, Table& table, Make make)
{
    table.clear();
    if (!list)
        return;
    for (const auto* row : list->GetRecords())
        if (row && row->ID >= 0)
            table[row->ID] = make(*row);
}

} // namespace

SessionTables::SessionTables()
{
    qlr::MemoryManager::RegisterFlushableObject(this);
}

SessionTables::~SessionTables()
{
    qlr::MemoryManager::UnregisterFlushableObject(this);
}

void SessionTables::Flush(unsigned)
{
    // The preload and debris maps keep no spare storage.
    ReleaseSpareTableStorage(m_surfaceNames);
}

void SessionTables::PreloadSession(const DataTemplateStore* store)
{
    // The loader thread waits until every table has queued its loads.
    qlr::ResourceManager* resources = qlr::g_pResources;
    if (resources)
        resources->DisableLoad();
    RefillSessionTable(store ? store->GetAnimationList() : nullptr, m_animations, [](const CAnimationTemplate& row) {
        auto entry = std::make_unique<PreloadInfo>(row.ID, row.Object);
        if (row.Preload)
            entry->Load(false);
        return entry;
    });
    RefillSessionTable(store ? store->GetDebrisesList() : nullptr, m_debris, [](const CDebrisesTemplate& row) {
        DebrisInfo info;
        info.objectTypeId = row.ObjectTypeRef ? row.ObjectTypeRef->ID : row.ObjectType;
        info.componentId = row.ComponentRef ? row.ComponentRef->ID : row.Component;
        info.remain = row.Remain;
        return info;
    });
    RefillSessionTable(store ? store->GetComponentList() : nullptr, m_components, [](const CComponentTemplate& row) {
        const int32_t impact = row.ImpactRef ? row.ImpactRef->ID : row.Impact;
        auto entry = std::make_unique<PreloadComponent>(row.ID, row.Object, row.Alternative, impact);
        if (row.Preload)
            entry->Load(false);
        return entry;
    });
    m_surfaceNames.assign(kSurfaceNames, kSurfaceNames + SurfaceCount);
    if (resources)
        resources->EnableLoad();
}

void SessionTables::FreeSessionPreloads()
{
    m_animations.clear();
    m_debris.clear();
    m_components.clear();
}

PreloadInfo* SessionTables::FindAnimationPreload(int32_t animationId) const
{
    const auto it = m_animations.find(animationId);
    return it == m_animations.end() ? nullptr : it->second.get();
}

PreloadComponent* SessionTables::FindPreloadInfo(int32_t componentId) const
{
    const auto it = m_components.find(componentId);
    return it == m_components.end() ? nullptr : it->second.get();
}

const DebrisInfo* SessionTables::PickDebris(int32_t objectTypeId) const
{
    int count = 0;
    for (const auto& [id, info] : m_debris)
        count += info.objectTypeId == objectTypeId;
    if (count == 0)
        return nullptr;
    int n = count * RandomValue() / 32768;
    for (const auto& [id, info] : m_debris)
        if (info.objectTypeId == objectTypeId && n-- == 0)
            return &info;
    return nullptr;
}

const char* SessionTables::GetSurfaceName(unsigned index) const
{
    return index < m_surfaceNames.size() ? m_surfaceNames[index].c_str() : nullptr;
}

SessionTables& GetSessionTables()
{
    static SessionTables tables;
    return tables;
}
