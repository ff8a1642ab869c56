// The record kept for one template list (the Entity row of that ID in the
// static data) as far as the game is built: the list's styles resolved
// once each, its default style, its equipment slots (the Entity row's mount
// points with the items each allows), its Entity row and default armour.
// Records are kept per store for the run and dropped when the store changes.
#pragma once

#include <map>
#include <memory>
#include <vector>
#include <cstddef>
#include <utility>

#include "ZeveDed/Entities/Interactive/EntityStyleInfo.h"

class DataTemplateStore;
struct CItemTemplate;
struct CMountPointTemplate;

namespace game {

class EntityTypeRecord {
public:
    struct Slot {
        const CMountPointTemplate* mount = nullptr;
        std::vector<int> allowedItems;
        // 1 for mount record 4108, 2 for 4109, 0 otherwise.
        int side = 0;
    };

    // The record of the list in the process's store; null without a store
    // or an Entity row of that ID, and for -1.
    static EntityTypeRecord* Find(int listId);
    // The resolved style of a row, made once per row and store.
    static const EntityStyleInfo* StyleOf(const CEntityStyleTemplate* row);
    // Drops every record and style (a new store is loaded in its place).
    static void ForgetAll();

    const CEntityTemplate* GetEntityRow() const { return m_entity; }
    // The list's style of that ID; null when the list has none.
    const EntityStyleInfo* GetStyle(int id) const;
    const EntityStyleInfo* GetDefaultStyle() const;
    const std::vector<Slot>& GetSlots() const { return m_slots; }
    const CItemTemplate* GetDefaultArmour() const;
    // The model's bone number kept under an index; -1 for none.
    int GetBoneNumber(std::size_t index) const { return index < m_bones.size() ? m_bones[index] : -1; }
    void SetBoneNumbers(std::vector<int> bones) { m_bones = std::move(bones); }

private:
    explicit EntityTypeRecord(const CEntityTemplate* entity);

    const CEntityTemplate* m_entity;
    std::vector<Slot> m_slots;
    std::vector<int> m_bones;
};

} // namespace game
