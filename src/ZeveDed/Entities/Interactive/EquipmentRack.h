// The items an interactive entity holds: one entry per equipment slot of
// its type record, every item in insertion order, the selected item, the
// last item of each kind, the fire trigger and the largest order index.
// The rack owns its items.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace qlr {
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

namespace game {

class EquipmentItem;
class InteractiveEntity;

class EquipmentRack {
public:
    static constexpr std::uint8_t SelectionChanged = 0x1;
    static constexpr std::uint8_t ItemsEnabled = 0x2;
    static constexpr std::uint8_t RefreshPending = 0x4;
    // Class records of the hook and the capsule.
    static constexpr int HookRecord = 5917;
    static constexpr int CapsuleRecord = 5918;
    // The class record whose item switches the whole rack on and off.
    static constexpr int SwitchRecord = 6021;
    // Item types: 1 generic (one at a time), 3 armour.
    static constexpr int GenericType = 1;
    static constexpr int ArmourType = 3;

    EquipmentRack(InteractiveEntity* owner, std::size_t slotCount);
    ~EquipmentRack();
    EquipmentRack(const EquipmentRack&) = delete;
    EquipmentRack& operator=(const EquipmentRack&) = delete;

    // Takes the item into the slot (see the source file).
    void RackAdd(int slot, EquipmentItem* item, bool select, bool quiet);
    // The item of that template leaves the rack and is deleted; answers
    // whether one did (the pointer only names what was removed).
    EquipmentItem* RackRemove(int templateId, bool notify);
    void SelectByIndex(std::size_t index);
    void NextItem();
    void PreviousItem();
    // Answers whether the value was taken.
    bool SetTrigger(float value);
    void EnableAll(bool on, bool quiet);
    // Lets go of every item without deleting it (a refused load).
    void ReleaseItems();
    // Ready: fully armed, no held item spent. Resetting the ready state
    // re-arms the held items; it answers whether the rack is then ready.
    bool IsReady() const;
    bool ResetReady();

    std::size_t GetSlotCount() const { return m_slots.size(); }
    EquipmentItem* GetSlot(std::size_t slot) const { return slot < m_slots.size() ? m_slots[slot] : nullptr; }
    const std::vector<EquipmentItem*>& GetItems() const { return m_items; }
    EquipmentItem* Find(int templateId) const;
    // The position of the item in the list; -1 when it is not held.
    int IndexOf(const EquipmentItem* item) const;

    // bools selectionChanged, itemsEnabled, refreshPending; u8 maxOrder;
    // u8 slot count and "INST" references; u8 item count and references;
    // six references: current, type-one, type-two, shield, hook, capsule.
    void Write(qlr::SerializeOutputAdapter& out) const;
    // Reads the record whole; references must name items of the rack's
    // list (made by resolve) and the slot count must be the type record's.
    // False, with the read-error flag and the rack unchanged, otherwise.
    bool Read(qlr::SerializeInputAdapter& in);

    float m_trigger = 0.0f;
    std::uint8_t m_flags = 0;
    int m_maxOrder = 0;
    EquipmentItem* m_current = nullptr;
    EquipmentItem* m_typeOneItem = nullptr;
    EquipmentItem* m_typeTwoItem = nullptr;
    EquipmentItem* m_shield = nullptr;
    EquipmentItem* m_hookItem = nullptr;
    EquipmentItem* m_capsuleItem = nullptr;

private:
    void SelectByOrder(bool forward);
    void SelectStepping(bool forward);
    void StepItem(bool forward);
    void ForgetKinds(const EquipmentItem* item);

    InteractiveEntity* m_owner;
    std::vector<EquipmentItem*> m_slots;
    std::vector<EquipmentItem*> m_items;
};

} // namespace game
