#include "ZeveDed/Entities/Records/EntityTemplateDescriptor.h"

#include <algorithm>
#include <map>
#include <memory>

#include "core/qlr_logseam.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/generated/TemplateLists.h"
#include "datalib/generated/TemplateRecords.h"
#include "models/qlr_animationsystem.h"

namespace game {

namespace {

// The bone names of a template's table, in the order they are kept.
const std::vector<const char*>& BoneNamesOf(int templateId)
{
    static const std::vector<const char*> roridu = {
        "Ror_steering_0",   "Ror_steering_1",   "Ror_steering_2",     "Ror_steering_3",
        "Ror_steering_4",   "Ror_steering_5",   "Ror_suspension_0",   "Ror_suspension_1",
        "Ror_suspension_2", "Ror_suspension_3", "Ror_suspension_4",   "Ror_suspension_5",
        "Ror_gunshaft_door1", "Ror_gunshaft_door2", "Ror_pilot",      "Ror_fix"};
    static const std::vector<const char*> rizir = {"riz_cocpit",   "riz_gun_l",    "riz_gun_r",
                                                   "riz_thurster", "riz_gcase3_l", "riz_gcase3_r",
                                                   "hok_fix",      "hok_middle",   "riz_pilot"};
    static const std::vector<const char*> turret = {"gd_tripod_guns", "gd_tripod_rot"};
    static const std::vector<const char*> uav = {"uav_rot_cw", "uav_rot_ccw", "uav_fix"};
    static const std::vector<const char*> none;
    switch (templateId) {
    case EntityTemplateDescriptor::RoriduTemplate:
        return roridu;
    case EntityTemplateDescriptor::RizirTemplate:
        return rizir;
    case EntityTemplateDescriptor::TurretTemplate:
        return turret;
    case EntityTemplateDescriptor::UavTemplate:
        return uav;
    default:
        return none;
    }
}

// The descriptors and styles of one store, known by its serial (0: none): a
// store made later in the memory of one that went is another store. Both are
// kept by their row's id.
struct DescriptorCache {
    unsigned store = 0;
    std::map<int, std::unique_ptr<EntityTemplateDescriptor>> descriptors;
    std::map<int, std::unique_ptr<EntityStyleInfo>> styles;
};

DescriptorCache& TheDescriptorCache()
{
    static DescriptorCache cache;
    return cache;
}

DescriptorCache& DescriptorCacheFor(const DataTemplateStore* store)
{
    DescriptorCache& cache = TheDescriptorCache();
    const unsigned serial = store ? store->GetSerial() : 0;
    if (cache.store != serial) {
        cache.descriptors.clear();
        cache.styles.clear();
        cache.store = serial;
    }
    return cache;
}

int ItemSortOf(const CEntityEquipmentTemplate* row)
{
    return row->MountPointRef ? row->MountPointRef->ItemSort : -1;
}

} // namespace

EntityTemplateDescriptor::EntityTemplateDescriptor(int templateId)
{
    m_kindValues.fill(-1);
    Init(templateId);
}

EntityTemplateDescriptor::~EntityTemplateDescriptor()
{
    Clear();
}

void EntityTemplateDescriptor::Clear()
{
    m_mountPointIds.clear();
    m_mountItemIds.clear();
    m_equipment.clear();
    m_hitZones.clear();
    m_repairZones.clear();
    m_slots.clear();
}

void EntityTemplateDescriptor::Init(int templateId)
{
    Clear();
    m_templateId = templateId;
    m_entityTemplate = nullptr;
    m_defaultStyle = nullptr;
    m_dust.clear();
    m_kindValues.fill(-1);

    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    const CEntityTemplate* entity =
        store && store->GetEntityList() ? store->GetEntityList()->Get(templateId) : nullptr;
    if (entity && entity->ID == templateId && templateId >= 0) {
        m_entityTemplate = entity;
        const CEntityStyleTemplate* style = entity->DefaultStyleRef;
        m_defaultStyle = style && style->ID >= 0 ? style : nullptr;

        for (const CMountPointTemplate* mount : entity->MountPointViaEntityMountPoint) {
            Slot slot;
            slot.mount = mount;
            m_mountPointIds.push_back(mount ? mount->ID : -1);
            if (mount) {
                for (const CItemTemplate* item : mount->ItemViaItemMountPoint) {
                    if (!item)
                        continue;
                    slot.allowedItems.push_back(item->ID);
                    if (std::find(m_mountItemIds.begin(), m_mountItemIds.end(), item->ID) == m_mountItemIds.end())
                        m_mountItemIds.push_back(item->ID);
                }
                slot.side = mount->ID == 4108 ? 1 : (mount->ID == 4109 ? 2 : 0);
            }
            m_slots.push_back(std::move(slot));
        }

        for (const CEntityStyleTemplate* own : entity->EntityStyleByEntity)
            if (own)
                for (const CEntityEquipmentTemplate* row : own->EntityEquipmentByEntityStyle)
                    if (row)
                        m_equipment.push_back(row);
        // Rows of one sort keep the order of their ids, whatever order the
        // styles list them in.
        std::sort(m_equipment.begin(), m_equipment.end(),
                  [](const CEntityEquipmentTemplate* a, const CEntityEquipmentTemplate* b) {
                      const int sa = ItemSortOf(a), sb = ItemSortOf(b);
                      return sa != sb ? sa < sb : a->ID < b->ID;
                  });

        for (const CRepairZoneTemplate* zone : entity->RepairZoneByEntity)
            if (zone)
                m_repairZones.push_back(zone);
        if (store->GetHitZoneList())
            for (const CHitZoneTemplate* zone : store->GetHitZoneList()->GetRecords())
                if (zone && zone->RepairZoneRef && zone->RepairZoneRef->ID >= 0 &&
                    zone->RepairZoneRef->Entity == templateId)
                    m_hitZones.push_back(zone);

        for (const CEntityDustTemplate* row : entity->EntityDustByEntity)
            if (row)
                m_dust.push_back({row, qlr::Vector3(row->AX, row->AY, row->AZ), qlr::Vector3(row->OX, row->OY, row->OZ)});
        // The static data holds no kind list of a template: every kind
        // value stays -1.
    }
    BuildBones();
}

void EntityTemplateDescriptor::BuildBones()
{
    m_bones.clear();
    for (const char* name : BoneNamesOf(m_templateId))
        m_bones.push_back(qlr::g_pAnimationSystem
                              ? std::int32_t(qlr::g_pAnimationSystem->GetBoneExternIndex(qlr::CStr(name)))
                              : -1);
}

const EntityStyleInfo* EntityTemplateDescriptor::StyleOf(const CEntityStyleTemplate* row)
{
    if (!row || row->ID < 0)
        return nullptr;
    DescriptorCache& cache = DescriptorCacheFor(DataTemplateStore::GetInstance());
    auto& info = cache.styles[row->ID];
    if (!info)
        info = std::make_unique<EntityStyleInfo>(*row);
    return info.get();
}

void EntityTemplateDescriptor::ForgetAll()
{
    DescriptorCache& cache = TheDescriptorCache();
    // Each data set releases what it built before it goes, the last first.
    for (auto it = cache.descriptors.rbegin(); it != cache.descriptors.rend(); ++it) {
        if (it->second)
            it->second->Clear();
        it->second.reset();
    }
    cache.descriptors.clear();
    cache.styles.clear();
    cache.store = 0;
}

std::size_t EntityTemplateDescriptor::CountKept()
{
    return DescriptorCacheFor(DataTemplateStore::GetInstance()).descriptors.size();
}

const EntityStyleInfo* EntityTemplateDescriptor::GetStyle(int id) const
{
    if (!m_entityTemplate)
        return nullptr;
    for (const CEntityStyleTemplate* style : m_entityTemplate->EntityStyleByEntity)
        if (style && style->ID == id)
            return StyleOf(style);
    return nullptr;
}

const CItemTemplate* EntityTemplateDescriptor::GetDefaultArmour() const
{
    const CItemTemplate* armour = m_entityTemplate ? m_entityTemplate->DefaultArmorRef : nullptr;
    return armour && armour->ID >= 0 ? armour : nullptr;
}

EntityTemplateDescriptor* GetTemplateDescriptor(int templateId)
{
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    DescriptorCache& cache = DescriptorCacheFor(store);
    if (templateId < 0 || !store || !store->GetEntityList())
        return nullptr;
    auto& slot = cache.descriptors[templateId];
    if (!slot) {
        slot = std::make_unique<EntityTemplateDescriptor>(templateId);
        // Said once per store: every entity of the template finds no type.
        if (!slot->GetEntityTemplate())
            qlr::LogSeamF(3, "!!! No Entity row %d: the entities of template list %d have no type and no style",
                          templateId, templateId);
    }
    return slot.get();
}

} // namespace game
