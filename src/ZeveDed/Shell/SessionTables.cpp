#include "ZeveDed/Shell/SessionTables.h"

#include "ZeveDed/Core/Helpers.h"
#include "datalib/DataTemplateStore.h"

namespace {

const char* const kSurfaceNames[SessionTables::SurfaceCount] = {
    "default", "metal",  "iron",  "glass", "plastic", "liquid", "slime", "beton", "rubber",
    "flesh",   "stone",  "gravel", "sand", "grass",   "wood",   "snow",  "lava",  "field"};

} // namespace

void SessionTables::PreloadSession(const DataTemplateStore* store)
{
    m_animations.clear();
    const CAnimationTemplateList* animations = store ? store->GetAnimationList() : nullptr;
    if (animations) {
        for (const CAnimationTemplate* row : animations->GetRecords()) {
            if (!row || row->ID < 0)
                continue;
            auto entry = std::make_unique<PreloadInfo>(row->ID, row->Object);
            if (row->Preload)
                entry->Load(false);
            m_animations[row->ID] = std::move(entry);
        }
    }
    m_debris.clear();
    const CDebrisesTemplateList* list = store ? store->GetDebrisesList() : nullptr;
    if (list) {
        for (const CDebrisesTemplate* row : list->GetRecords()) {
            if (!row || row->ID < 0) // the table's dummy row
                continue;
            DebrisInfo info;
            info.objectTypeId = row->ObjectTypeRef ? row->ObjectTypeRef->ID : row->ObjectType;
            info.componentId = row->ComponentRef ? row->ComponentRef->ID : row->Component;
            info.remain = row->Remain;
            m_debris[row->ID] = info;
        }
    }
    m_components.clear();
    const CComponentTemplateList* components = store ? store->GetComponentList() : nullptr;
    if (components) {
        for (const CComponentTemplate* row : components->GetRecords()) {
            if (!row || row->ID < 0)
                continue;
            const int32_t impact = row->ImpactRef ? row->ImpactRef->ID : row->Impact;
            auto entry = std::make_unique<PreloadComponent>(row->ID, row->Object, row->Alternative, impact);
            if (row->Preload)
                entry->Load(false);
            m_components[row->ID] = std::move(entry);
        }
    }
    m_surfaceNames.assign(kSurfaceNames, kSurfaceNames + SurfaceCount);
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
