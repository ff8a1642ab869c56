// A hit zone at a fixed point of its owner's local frame; its world
// position follows the owner's transform snapshot.
#pragma once

#include "AILib/HitZone.h"

namespace tideai {

class PointHitZone : public HitZone {
public:
    PointHitZone(const qlr::Vector3& offset, Object* owner, const char* name);

    void GetPosition(qlr::Vector3& out) override;

    const qlr::Vector3& GetOffset() const { return m_offset; }

private:
    qlr::Vector3 m_offset;
};

} // namespace tideai
