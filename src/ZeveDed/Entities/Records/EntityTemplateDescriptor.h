// What the game derives once per entity template (the Entity row of an id):
// the template's default style, its mount points and the items they take,
// its equipment rows in mount order, hit zones, repair zones and dust
// emitters, and the model bones the code drives. Descriptors are made on
// first request and kept by template id for as long as the data store they
// were built from; a new store starts a fresh set.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ZeveDed/Entities/Interactive/EntityStyleInfo.h"
#include "math/qlr_vector.h"

struct CEntityDustTemplate;
struct CEntityEquipmentTemplate;
struct CEntityStyleTemplate;
struct CEntityTemplate;
struct CHitZoneTemplate;
struct CItemTemplate;
struct CMountPointTemplate;
struct CRepairZoneTemplate;

namespace game {

class EntityTemplateDescriptor {
public:
    // Templates whose models have bones the code drives.
    static constexpr int RoriduTemplate = 1;
    static constexpr int RizirTemplate = 2;
    static constexpr int TurretTemplate = 4;
    static constexpr int UavTemplate = 5828;
    // Item-kind slots with a value of the template's kind list.
    static constexpr std::size_t KindSlots = 18;

    struct DustEmitter {
        const CEntityDustTemplate* row = nullptr;
        qlr::Vector3 direction;
        qlr::Vector3 position;
    };
    // One mount point of the template with the items it allows, in the
    // template's list order (the entity's item slots).
    struct Slot {
        const CMountPointTemplate* mount = nullptr;
        std::vector<int> allowedItems;
        // 1 for mount point 4108, 2 for 4109, 0 otherwise.
        int side = 0;
    };

    explicit EntityTemplateDescriptor(int templateId);
    ~EntityTemplateDescriptor();
    EntityTemplateDescriptor(const EntityTemplateDescriptor&) = delete;
    EntityTemplateDescriptor& operator=(const EntityTemplateDescriptor&) = delete;

    // Rebuilds every list for the template from the current store.
    void Init(int templateId);
    // Empties the mount, item, equipment, hit-zone and repair-zone lists.
    void Clear();

    // Drops every descriptor, from the highest template id to the lowest,
    // and every resolved style (the store goes away).
    static void ForgetAll();
    // The descriptors kept for the current store.
    static std::size_t CountKept();
    // The resolved style of a row, made once per row and store; null for
    // none or the dummy row.
    static const EntityStyleInfo* StyleOf(const CEntityStyleTemplate* row);

    int GetTemplateId() const { return m_templateId; }
    // Null when the store has no Entity row of the id.
    const CEntityTemplate* GetEntityTemplate() const { return m_entityTemplate; }
    // Null when the template's default style is the dummy row.
    const CEntityStyleTemplate* GetDefaultStyleRow() const { return m_defaultStyle; }
    const std::vector<int>& GetMountPointIds() const { return m_mountPointIds; }
    const std::vector<int>& GetMountItemIds() const { return m_mountItemIds; }
    // The EntityEquipment rows of the template's styles, by the ItemSort of
    // their mount point, rows of one sort by row id.
    const std::vector<const CEntityEquipmentTemplate*>& GetEquipment() const { return m_equipment; }
    const std::vector<const CHitZoneTemplate*>& GetHitZones() const { return m_hitZones; }
    const std::vector<const CRepairZoneTemplate*>& GetRepairZones() const { return m_repairZones; }
    const std::vector<DustEmitter>& GetDustEmitters() const { return m_dust; }
    const std::array<std::int32_t, KindSlots>& GetKindValues() const { return m_kindValues; }
    // The extern bone indices of the template's bone table, in table order
    // (what the animation system answers, -1 for a bone it lacks).
    const std::vector<std::int32_t>& GetBones() const { return m_bones; }
    // One bone of the table; -1 past its end.
    int GetBone(std::size_t index) const { return index < m_bones.size() ? m_bones[index] : -1; }

    // The mount points with their allowed items, as the entities' slots.
    const std::vector<Slot>& GetSlots() const { return m_slots; }
    // The template's style of that id; null when the template has none.
    const EntityStyleInfo* GetStyle(int id) const;
    const EntityStyleInfo* GetDefaultStyle() const { return StyleOf(m_defaultStyle); }
    // Null when the template has no default armour.
    const CItemTemplate* GetDefaultArmour() const;

private:
    void BuildBones();

    int m_templateId = -1;
    const CEntityTemplate* m_entityTemplate = nullptr;
    const CEntityStyleTemplate* m_defaultStyle = nullptr;
    std::vector<int> m_mountPointIds;
    std::vector<int> m_mountItemIds;
    std::vector<const CEntityEquipmentTemplate*> m_equipment;
    std::vector<const CHitZoneTemplate*> m_hitZones;
    std::vector<const CRepairZoneTemplate*> m_repairZones;
    std::vector<DustEmitter> m_dust;
    std::array<std::int32_t, KindSlots> m_kindValues{};
    std::vector<std::int32_t> m_bones;
    std::vector<Slot> m_slots;
};

// The descriptor of an entity template id, made on first request and kept;
// null for a negative id or while no data store is loaded. An id without an
// Entity row gives a descriptor with empty lists.
EntityTemplateDescriptor* GetTemplateDescriptor(int templateId);

} // namespace game
