#include "models/qlr_animslotstandin.h"

namespace qlr {

bool AnimSlotsStandIn::SetAnimSlot(uint slot, const void* animation, float blendIn, float blendOut,
                                   const BitField64<128>* mask, float fps, uint flags)
{
    if (slot >= NUM_SLOTS)
        return false;
    Slot& s = m_Slots[slot];
    if (!s.exists && !animation)
        return false;
    s.exists = true;
    s.animation = animation;
    s.frame = 0.0f;
    s.fps = fps;
    s.blendIn = blendIn;
    s.blendOut = blendOut;
    if (mask) {
        s.mask = *mask;
    } else if (animation) {
        s.mask = BitField64<128>();
        for (uint bone = 0; bone < 96; ++bone)
            s.mask.SetBit(bone);
    }
    s.flags = flags;
    Record("SetAnimSlot");
    return true;
}

bool AnimSlotsStandIn::SetFrame(uint slot, float frame)
{
    if (slot >= NUM_SLOTS || !m_Slots[slot].exists || !m_Slots[slot].animation)
        return false;
    m_Slots[slot].frame = frame;
    Record("SetFrame");
    return true;
}

bool AnimSlotsStandIn::SetAnimSlotFPS(uint slot, float fps)
{
    if (slot >= NUM_SLOTS || !m_Slots[slot].exists)
        return false;
    m_Slots[slot].fps = fps;
    Record("SetAnimSlotFPS");
    return true;
}

bool AnimSlotsStandIn::SetAnimSlotBoneMask(uint slot, const BitField64<128>& mask, float blend)
{
    if (slot >= NUM_SLOTS || !m_Slots[slot].exists)
        return false;
    Slot& s = m_Slots[slot];
    bool same = true;
    for (uint i = 0; i < BitField64<128>::GetUInt32Count(); ++i)
        same = same && s.mask.GetUInt32(i) == mask.GetUInt32(i);
    if (same)
        return false;
    for (uint i = 0; i < BitField64<128>::GetUInt32Count(); ++i)
        s.mask.SetUInt32(i, s.mask.GetUInt32(i) | mask.GetUInt32(i));
    s.blendIn = blend;
    Record("SetAnimSlotBoneMask");
    return true;
}

uint AnimSlotsStandIn::IsAnimSlotPlaying(uint bits) const
{
    uint playing = 0;
    for (uint i = 0; i < NUM_SLOTS; ++i) {
        if ((bits & (1u << i)) && m_Slots[i].exists && m_Slots[i].animation)
            playing |= 1u << i;
    }
    return playing;
}

} // namespace qlr
