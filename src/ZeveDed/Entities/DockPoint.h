// Where a carrier docks at an island: a point at sea level with a heading,
// the player it belongs to (stored as the player index plus one, so 0 is
// "no player"), flags (bit 0: only in a session with a network host), the
// arc, in radians, within which the carrier approaches, and the name a
// carrier that the world's load spawns here takes (key "carrier", empty:
// none).
#pragma once

#include <cstdint>
#include <string>

#include "ZeveDed/Entities/NullObject.h"
#include "ZeveDed/Entities/StrategyMapNode.h"

namespace game {

class DockPoint : public NullObject, public StrategyMapNode {
public:
    static constexpr int HostOnly = 0x1;
    // Whole degrees: the default and the range of "anglearc".
    static constexpr int DefaultArc = 40;
    static constexpr int MinArc = 30;
    static constexpr int MaxArc = 150;
    // The highest player index a source may name.
    static constexpr int MaxPlayerIndex = 15;

    DockPoint(const qlr::Class* cls, const qlr::EntitySource* source);

    void InitFromSource(const qlr::EntitySource* source) override;

    int GetNodeKind() const override { return DockNode; }
    void* GetNodeLink() const override { return m_nodeLink; }
    // The link is the map's own: it is never set here.
    void SetNodeLink(void*) override {}
    void* GetDockRecord() const override { return nullptr; }

    int GetDockPlayer() const { return m_player; }
    int GetDockFlags() const { return m_flags; }
    float GetApproachArc() const { return m_approachArc; }
    const std::string& GetCarrierName() const { return m_carrierName; }

private:
    void ReadDockPointKeys(const qlr::EntitySource* source);

    void* m_nodeLink = nullptr;
    int m_player = -1;
    int m_flags = 0;
    float m_approachArc;
    std::string m_carrierName;
};

} // namespace game
