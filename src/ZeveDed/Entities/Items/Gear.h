// The plain launcher among the gears: it fires at the point it was last
// aimed at (none: straight ahead).
#pragma once

#include "ZeveDed/Entities/Items/GearAncestor.h"
#include "math/qlr_vector.h"

namespace game {

class Gear : public GearAncestor {
public:
    // Entity flags 0x200 and 0x2 cleared; no aim point.
    Gear(const qlr::Class* cls, const qlr::EntitySource* source);
    ~Gear() override;

    // The aim point; the tag is not kept.
    void SetAimPoint(const qlr::Vector3& position, int tag) override;
    qlr::Vector3 GetAimPoint() override { return m_gearAimPoint; }

private:
    qlr::Vector3 m_gearAimPoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
};

} // namespace game
