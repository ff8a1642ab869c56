// The input of the slot-playing fuzz program: records of 24 bytes, each an
// operation on an animated instance with its slot, animation choice, flags,
// three floats and two mask words (little-endian). Written here for the
// seeds, read by the program.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

namespace bumpanim_ops {

enum Kind : uint8_t {
    SET_SLOT,  // slot, animation (0 none), blend-in a, blend-out b, fps c, flags; mask unless flags bit 7
    SET_FRAME, // slot, frame a
    SET_FPS,   // slot, fps a
    RAW_FRAME, // slot's frame set to a as a save would
    BUMP,      // time slice a, with movement when flags bit 0
    BUMP2,     // time slice a
    ADD_MASK,  // slot, mask, blend a
    ENABLE,    // clears mask word 0 from the enable mask, sets word 1
    SNAPSHOT,  // mask, time a
    ANIMATE,   // both evaluations
    KINDS
};

constexpr size_t RECORD = 24;

struct Op {
    uint8_t kind = 0;
    uint8_t slot = 0;
    uint8_t animation = 0;
    uint8_t flags = 0;
    float a = 0.0f, b = 0.0f, c = 0.0f;
    uint32_t mask0 = 0, mask1 = 0;
};

inline std::vector<unsigned char> Encode(const std::vector<Op>& ops)
{
    std::vector<unsigned char> out;
    for (const Op& op : ops) {
        unsigned char r[RECORD];
        r[0] = op.kind;
        r[1] = op.slot;
        r[2] = op.animation;
        r[3] = op.flags;
        std::memcpy(r + 4, &op.a, 4);
        std::memcpy(r + 8, &op.b, 4);
        std::memcpy(r + 12, &op.c, 4);
        std::memcpy(r + 16, &op.mask0, 4);
        std::memcpy(r + 20, &op.mask1, 4);
        out.insert(out.end(), r, r + RECORD);
    }
    return out;
}

inline Op Decode(const unsigned char* r)
{
    Op op;
    op.kind = static_cast<uint8_t>(r[0] % KINDS);
    op.slot = r[1];
    op.animation = r[2];
    op.flags = r[3];
    std::memcpy(&op.a, r + 4, 4);
    std::memcpy(&op.b, r + 8, 4);
    std::memcpy(&op.c, r + 12, 4);
    std::memcpy(&op.mask0, r + 16, 4);
    std::memcpy(&op.mask1, r + 20, 4);
    return op;
}

} // namespace bumpanim_ops
