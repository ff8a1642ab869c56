// The sides of an entity's visual box as cover (a crate, a wall, a
// building): four edges around the box at right angles to its up axis,
// each with up to six slots for each of two object types. A slot lies
// beside an edge, at a navigation node the type's template agent finds
// near it, and shields an agent from a threat when the threat lies
// between the lines from the slot through the edge's two ends and the
// segment from the slot to the threat meets the entity's physics body.
//
// Up axis: 0 the entity's local z axis, 1 its local x axis, 2 its local y
// axis. Slot index: edge x 12 + type index x 6 + slot.
//
// The entity is the world's: the entity's classes tell the AI when it
// goes (CoverSearch::RemoveEntity), which drops or disables the cover.
#pragma once

#include <cstdint>

#include "AILib/Cover.h"

namespace qlr {
class Entity;
}

class CoverNodeProbe;

class BoxCover : public Cover {
public:
    static constexpr int kEdges = 4;
    static constexpr int kTypes = 2;
    static constexpr int kSlotsPerType = 6;
    static constexpr int kSlotsPerEdge = kTypes * kSlotsPerType;
    static constexpr int kSlots = kEdges * kSlotsPerEdge;
    // Where slots are looked for around an edge's points, and how high
    // above its node a slot stands.
    static constexpr float kNodeSearch = 128.0f;
    static constexpr float kNodeSecondRadius = 64.0f;
    static constexpr float kSlotRaise = 64.0f;

    struct BoxSlot {
        qlr::Vector3 position{0.0f, 0.0f, 0.0f};
        std::uint32_t locker = 0;
    };
    struct Edge {
        qlr::Vector3 start{0.0f, 0.0f, 0.0f};
        qlr::Vector3 end{0.0f, 0.0f, 0.0f};
        bool valid = false;
        BoxSlot slots[kSlotsPerEdge];
        int slotCount[kTypes] = {0, 0};
        int objectType[kTypes] = {-1, -1};
    };

    BoxCover(CoverWorld& world, int upAxis, qlr::Entity& entity);

    int GetSlotCount() const override { return kSlots; }
    bool IsFull() const override { return GetLockedSlots() > 11; }
    int FindSlot(const Object& agent, const qlr::Vector3& threat, qlr::Vector3& out, int hint) override;
    void GetSlotPosition(qlr::Vector3& out, int slot, const qlr::Vector3& threat) const override;
    void GetPosition(qlr::Vector3& out, const qlr::Vector3& reference) const override;
    bool Prepare(const AgentSizes& sizes) override;
    std::uint32_t GetLocker(int slot) const override { return SlotAt(slot).locker; }
    void SetLocker(int slot, std::uint32_t locker) override { SlotAt(slot).locker = locker; }

    // Whether the slot (a valid index) shields the agent from the threat.
    bool Shields(int slot, const Object& agent, const qlr::Vector3& threat) const;

    int GetUpAxis() const { return m_upAxis; }
    qlr::Entity& GetEntity() const { return m_entity; }
    const Edge& GetEdge(int edge) const { return m_edges[edge]; }
    static int SlotIndex(int edge, int typeIndex, int slot)
    {
        return edge * kSlotsPerEdge + typeIndex * kSlotsPerType + slot;
    }

private:
    BoxSlot& SlotAt(int slot) { return m_edges[slot / kSlotsPerEdge].slots[slot % kSlotsPerEdge]; }
    const BoxSlot& SlotAt(int slot) const { return m_edges[slot / kSlotsPerEdge].slots[slot % kSlotsPerEdge]; }
    void SetUpEdge(int edge, const qlr::Vector3& start, const qlr::Vector3& end);
    // The slots of an edge for the type index, spaced at least a footprint
    // apart; the squared distance to the slot before is compared with the
    // squared spacing unit.
    void GenerateSlots(Edge& edge, int typeIndex, float width, const CoverNodeProbe& probe);
    bool IsTallEnough(float height) const;

    Edge m_edges[kEdges];
    int m_upAxis;
    qlr::Entity& m_entity;
};
