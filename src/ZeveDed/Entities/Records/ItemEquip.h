// The equipment block of a unit record: five slots, each with five columns
// kept as five parallel arrays (outgoing item, equipped item, item class,
// conflict mark, slot definition). The record keeps the choice here while
// its unit sits in its bay; a commit turns the slots into items mounted on
// the unit entity, and the entity's parts turn back into slots when it
// docks. Items are named by their Item row identifiers (-1 for none); the
// items themselves belong to the entity that mounts them and, while not
// mounted, to the owner's carrier storage.
//
// The operations that change the unit take the record that holds the
// block (its entity, owner, kind, style and state word); the rest read the
// block and the item rows alone.
#pragma once

#include <cstdint>
#include <memory>

struct CItemEquipTemplate;
struct CItemTemplate;

namespace qlr {
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

namespace game {

class EntityBasic;
class EquipmentStorage;

class ItemEquip {
public:
    static constexpr int SlotCount = 5;

    // Item classes (from the item's Sort link); only armour is treated
    // apart.
    static constexpr int ClassNone = 0;
    static constexpr int ClassArmour = 1;
    // The sort of the unit items (carrier, Rizir, Roridu and barque
    // bodies): they never go into a slot.
    static constexpr int UnitItemSort = 3106;

    // Conflict marks shown by the equipment screen.
    static constexpr int MarkNone = 0;
    static constexpr int MarkRemoved = 1;    // the slot's item will be taken off
    static constexpr int MarkEmpty = 2;      // the new item goes into this empty slot
    static constexpr int MarkReplaces = 3;   // the new item replaces this slot's item
    static constexpr int MarkNeeds = 4;      // a requirement of the new item is not met
    static constexpr int MarkNeedsTwo = 5;   // ... one with limiter 2
    static constexpr int MarkNeedsThree = 6; // ... one with limiter 3

    // The storage source under which returned items are added back.
    static constexpr int StorageSource = 5;

    // The columns, slot by slot.
    std::int32_t outgoing[SlotCount];
    std::int32_t equipped[SlotCount];
    std::int32_t itemClass[SlotCount];
    std::int32_t marks[SlotCount];
    const CItemEquipTemplate* definitions[SlotCount];

    // Empty slots without definitions.
    ItemEquip();

    // The slot definitions of an entity template: the ItemEquip links of the
    // EntityItemEquip rows of that entity, in table order. Rows past the
    // fifth are ignored; slots without a row have no definition.
    void SetDefinitions(int entityTemplateId);

    // The Item row of an identifier: the list's dummy row (identifier -1)
    // for one the list lacks; null without a store or item list.
    static const CItemTemplate* LookupItem(int itemId);
    // The class of an item by its Sort link (0 for an unknown item).
    static int ClassifyItem(int itemId);
    static int ClassifyItem(const CItemTemplate* item);
    // Whether the item is a unit body (sort 3106).
    static bool IsUnitItem(const CItemTemplate* item);

    // The first slot whose definition fits the item (the identifier of the
    // item's Equip link); -1 when none does. GetEquipmentSlot also logs that
    // the item cannot be equipped.
    int FindEquipmentSlot(int itemId) const;
    int GetEquipmentSlot(int itemId) const;

    // The equipment screen's conflict marks (see the source file).
    bool CheckConflicts(int itemId);
    void MarkDependents(int slot);
    void ClearMarks();

    // Clears the first slot holding the item without returning it anywhere;
    // refused (-1) while a commit is pending. Answers the slot, or -1.
    int ForgetItem(int itemId, bool commitPending);

    // Every slot's outgoing and equipped items become -1 and its mark 0;
    // classes and definitions stay.
    void ForgetSlots();

    // The combat summary of the equipped items: out[0] attack on air,
    // out[1] attack on ground, out[2] Rizir defence, out[3] defence of any
    // other unit, out[4] support, out[5] healing. A Rizir's defence, or else a
    // Roridu's, is at least 1.
    void GetEquipCombatStats(bool rizir, bool roridu, float out[6]) const;

    // Per slot: u32 equipped item, u32 class. Outgoing items, marks and
    // definitions are not saved (definitions come back from the kind).
    void Write(qlr::SerializeOutputAdapter& out) const;
    // Reads the five slots; on a short read the block is left as it was
    // and false is answered (the adapter keeps its read-error flag).
    bool Read(qlr::SerializeInputAdapter& in);

    bool IsValidSlot(int slot) const { return slot >= 0 && slot < SlotCount; }

    // ---- changes of the unit (the record holds this block). The flag is
    // passed on to the entity's mount and unmount operations; the scripts
    // pass false.

    // Equips the item at once: into its slot (the slot's item taken off
    // first when committing), taken from the carrier storage, and
    // committed. Answers the item's class; 0 without an entity, for a unit
    // item or an item the entity cannot mount; -1 when no slot fits.
    int SetEquipmentNow(EntityBasic& record, int item, bool flag, bool commit);
    // SetEquipmentNow (item, false, true) as a deferred call.
    void PostSetEquipment(EntityBasic& record, int item);
    // Records the item in its slot without touching the unit: the slot's
    // item becomes outgoing and the new one is taken from the storage.
    void SafeSetEquipment(EntityBasic& record, int item);
    // Every equipped item becomes its slot's outgoing item too.
    void SafeClearEquipment();
    // Marks a commit pending and posts it as a deferred call.
    void PostSafeCommit(EntityBasic& record);
    // UnequipAll (false) as a deferred call, one at a time per record.
    void PostClearAll(EntityBasic& record);
    // Outgoing items go back to storage and off the unit; then armour is
    // mounted (its style set first), then every other equipped item.
    void CommitEquipment(EntityBasic& record, bool flag);
    void RemoveOutgoing(EntityBasic& record, int slot, bool flag);
    void Unequip(EntityBasic& record, int slot, bool flag);
    void UnequipAll(EntityBasic& record, bool flag);
    // SetEquipmentNow (item, false, true), and the item mounted at the
    // first mount point of the entity that takes it.
    void EquipAndMount(EntityBasic& record, int item);
    // Equips the item when CheckConflicts allows it, taking off the
    // slots marked to go; takes off a slot's item with every item that
    // needs it. Both clear the marks.
    void EquipWithConflicts(EntityBasic& record, int item, bool flag);
    void UnequipWithDependents(EntityBasic& record, int slot, bool flag);
    // Refills the slots from the parts the unit entity carries; without an
    // entity the slots are forgotten.
    void RebuildFromEntity(EntityBasic& record);
    // Mounts (mount set) the equipment rows of a style, from the storage
    // when fromStorage is set; false when fromStorage is set and the style
    // has rows.
    bool ApplyStyleEquipment(EntityBasic& record, int style, bool mount, bool fromStorage);
    // The record's style (-1: the template's default) and its equipment
    // rows (not mounted); nothing but the style while a game loads.
    void SetStyle(EntityBasic& record, int style);

    // ForgetItem, refused while the record's commit is pending.
    int ForgetItem(const EntityBasic& record, int item);

    // The owner's carrier storage; null without one.
    static EquipmentStorage* StorageOf(const EntityBasic& record);

private:
    // What the deferred calls of this block hold: it goes with the block,
    // and the calls of a block that went do nothing. Its two bytes key the
    // block's calls in the queue (the exclusive clear, and the others, which
    // it must not close); they stay allocated while a call holds the token,
    // so no other block's calls take them. Each block has its own, copies
    // too.
    struct Life {
        std::shared_ptr<char[]> token = std::make_shared<char[]>(2);
        Life() = default;
        Life(const Life&) : Life() {}
        Life& operator=(const Life&) { return *this; }
        void* ExclusiveKey() const { return token.get(); }
        void* SharedKey() const { return token.get() + 1; }
    };
    Life m_life;
};

} // namespace game
