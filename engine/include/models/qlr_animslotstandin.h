// Stand-in: the eight animation slots of an animated mesh instance until
// slots and their blending are built. It keeps what the script natives ask
// of each slot (animation, frame, rate, blend times, bone mask, flags) and
// records the calls, in order, so a run can be checked; it plays nothing.
#pragma once
#include "common/qlr_bitfield.h"
#include "standins/qlr_standins.h"

namespace qlr {

class QLR_API AnimSlotsStandIn : public CallRecord {
public:
    static constexpr uint NUM_SLOTS = 8;

    struct Slot {
        const void* animation = nullptr; // the script's handle, never followed
        float frame = 0.0f;
        float fps = 0.0f;
        float blendIn = 0.0f;
        float blendOut = 0.0f;
        BitField64<128> mask;
        uint flags = 0;
        bool exists = false;
    };

    // Each answers false (and records nothing) for a slot outside 0-7.
    bool SetAnimSlot(uint slot, const void* animation, float blendIn, float blendOut, const BitField64<128>* mask,
                     float fps, uint flags);
    bool SetFrame(uint slot, float frame);
    bool SetAnimSlotFPS(uint slot, float fps);
    // Adds the mask to the slot's; false for a missing slot or the same mask.
    bool SetAnimSlotBoneMask(uint slot, const BitField64<128>& mask, float blend);
    // The bits of the low eight of the argument whose slots hold an
    // animation.
    uint IsAnimSlotPlaying(uint bits) const;

    const Slot& GetSlot(uint slot) const { return m_Slots[slot]; }

private:
    Slot m_Slots[NUM_SLOTS];
};

} // namespace qlr
