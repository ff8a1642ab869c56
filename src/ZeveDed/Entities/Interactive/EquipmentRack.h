// The items an interactive entity holds: one entry per equipment slot of
// its type record, every item in insertion order, the selected item, the
// last item of each kind, the fire trigger and the largest order index.
// The rack owns its items (entities, deleted through their class when they
// leave it); an item deleted by anyone else leaves the rack at once, so
// the rack never names an item that is gone.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct CItemDataTemplate;

namespace qlr {
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

namespace game {

class HeldItemLink;
class InteractiveEntity;
class Item;

class EquipmentRack {
public:
    static constexpr std::uint8_t SelectionChanged = 0x1;
    static constexpr std::uint8_t ItemsEnabled = 0x2;
    static constexpr std::uint8_t RefreshPending = 0x4;
    // Class records of the hook and the capsule.
    static constexpr int HookRecord = 5917;
    static constexpr int CapsuleRecord = 5918;
    // The class record of a healer's item.
    static constexpr int HealerRecord = 8;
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
    void RackAdd(int slot, Item* item, bool select, bool quiet);
    // The item of that template leaves the rack and is deleted; answers
    // whether one did (the pointer only names what was removed).
    Item* RackRemove(int templateId);
    void SelectByIndex(std::size_t index);
    void NextItem();
    void PreviousItem();
    // Answers whether the value was taken.
    bool SetTrigger(float value);
    // The holder's frame of its items: each simulated (byPlayer: its
    // player drives the holder), then its barrels animated.
    void SimulateItems(bool byPlayer);
    void EnableAll(bool on, bool quiet);
    // Lets go of every item without deleting it (a refused load).
    void ReleaseItems();
    // Ready: fully armed, no held item spent. Resetting the ready state
    // re-arms the held items; it answers whether the rack is then ready.
    bool IsReady() const;
    bool ResetReady();

    std::size_t GetSlotCount() const { return m_slots.size(); }
    Item* GetSlot(std::size_t slot) const { return slot < m_slots.size() ? m_slots[slot] : nullptr; }
    const std::vector<Item*>& GetItems() const { return m_items; }
    Item* Find(int templateId) const;
    // The position of the item in the list; -1 when it is not held.
    int IndexOf(const Item* item) const;
    // The slot the item was put in (-1: none, or not held).
    int SlotOf(const Item* item) const;
    // Whether the rack switched the item on.
    bool IsEnabled(const Item* item) const;

    // What the rack reads of an item: its Item row's Category (0 without
    // a row), the id of its Equip link (0), its Order (-1 for none), its
    // Selectable and CanDuplicate (false); whether its class is the
    // shield's; whether it is active (a weapon's state), spent, and a
    // healer (its class record is the healer's).
    static int TypeOf(const Item* item);
    static int ClassRecordOf(const Item* item);
    static int OrderOf(const Item* item);
    static bool IsSelectable(const Item* item);
    static bool CanDuplicate(const Item* item);
    static bool IsShield(const Item* item);
    static bool IsActive(const Item* item);
    // Switches the item on or off as its holder asks: the item's own
    // operation, and a weapon's active state.
    static void SetActive(Item* item, bool on);
    static bool IsSpent(Item* item);
    static bool IsHealer(const Item* item);
    // The item's data row: its Item row's Data link; null without one.
    static const CItemDataTemplate* DataOf(const Item* item);

    // bools selectionChanged, itemsEnabled, refreshPending; u8 maxOrder;
    // u8 slot count and "INST" references; u8 item count and references;
    // six references: current, type-one, type-two, shield, hook, capsule.
    void Write(qlr::SerializeOutputAdapter& out) const;
    // Reads the record whole; references must name live items, each once
    // in the list and held by no other entity, the slots and kinds must
    // name listed items, and the slot count must be the type record's.
    // False, with the read-error flag and the rack unchanged, otherwise.
    bool Read(qlr::SerializeInputAdapter& in);

    // Deletes the item as an entity: through its class, or, for one made
    // in code, its deletion steps and then the object.
    static void DeleteItem(Item* item);

    // Told by the link of an item that went: the rack forgets it.
    void OnItemGone(Item* item);

    float m_trigger = 0.0f;
    std::uint8_t m_flags = 0;
    int m_maxOrder = 0;
    Item* m_current = nullptr;
    Item* m_typeOneItem = nullptr;
    Item* m_typeTwoItem = nullptr;
    Item* m_shield = nullptr;
    Item* m_hookItem = nullptr;
    Item* m_capsuleItem = nullptr;

private:
    void SelectByOrder(bool forward);
    void SelectStepping(bool forward);
    void StepItem(bool forward);
    void ForgetKinds(const Item* item);
    // The item leaves the list, the slots and the kinds; its link goes.
    // The last item takes its place in the list.
    void Forget(Item* item);
    HeldItemLink* LinkOf(const Item* item) const;
    void RecomputeMaxOrder();

    InteractiveEntity* m_owner;
    std::vector<Item*> m_slots;
    std::vector<Item*> m_items;
    // One link per listed item, in the list's order.
    std::vector<std::unique_ptr<HeldItemLink>> m_links;
};

} // namespace game
