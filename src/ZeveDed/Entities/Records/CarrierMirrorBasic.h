// The second carrier record of a unit list (position 9): it follows the
// carrier record it is given, taking its state word and entity whenever
// the owner refreshes it, and saves only the common part of a record.
#pragma once

#include "ZeveDed/Entities/Records/EntityBasic.h"

namespace game {

class CarrierMirrorBasic : public EntityBasic {
public:
    CarrierMirrorBasic() : EntityBasic(KindCarrier, -1) {}

    bool IsMirror() const override { return true; }
    bool IsSecondRecord() const override { return true; }
    bool TracksRadar() const override { return true; }
    void SetMirrorTarget(EntityBasic* carrier) override { m_target = carrier; }
    EntityBasic* GetMirrorTarget() override { return m_target; }
    // Follows the carrier record: its state word and its entity (none and
    // the naval start word without one).
    void Mirror(EntityBasic* carrier);
    // Items 1 to 7 of the record's block: no equipment.
    void WriteBlock(qlr::SerializeOutputAdapter& out) const override;
    bool ReadBlock(qlr::SerializeInputAdapter& in, OwnerLookup owners, void* context) override;

private:
    EntityBasic* m_target = nullptr;
};

} // namespace game
