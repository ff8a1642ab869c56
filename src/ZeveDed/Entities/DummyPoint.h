// A point the heads-up display can show a way-point marker on: with flag
// bit 0 the marker stands on the point itself, otherwise on the ground below
// it.
#pragma once

#include <cstdint>

#include "ZeveDed/Entities/NullObject.h"

namespace game {

class DummyPoint : public NullObject {
public:
    static constexpr std::uint32_t MarkOwnPosition = 0x1;

    DummyPoint(const qlr::Class* cls, const qlr::EntitySource* source);

    void InitFromSource(const qlr::EntitySource* source) override;
    using GameEntity::Serialize;
    // The game entity's record, then the flags (u32).
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    void Serialize(qlr::SerializeInputAdapter& in) override;

    // The marker's position: the point itself with bit 0; else the hit of a
    // trace down from 3200 above the point to height 0 (its end when
    // nothing is hit; the point itself without a game); over water a hit at or below 0 gives the point
    // itself and one above it is raised by 32.
    qlr::Vector3 GetMarkerPosition();
    std::uint32_t GetPointFlags() const { return m_flags; }

private:
    void ReadDummyPointKeys(const qlr::EntitySource* source);

    std::uint32_t m_flags = 0;
};

} // namespace game
