// The input records of the session's player numbers 0 to 15: what each
// player's input packets last said. An input packet names its records by
// kind: 0 the common record and the control record, 1 the common record and
// the analog record, 255 none.
#pragma once

#include "ZeveDed/Control/AnalogInputState.h"
#include "ZeveDed/Control/CommonInputState.h"
#include "ZeveDed/Control/ControlInputState.h"

class InputRecordSets {
public:
    static constexpr unsigned Count = 16;
    static constexpr unsigned char KindControl = 0;
    static constexpr unsigned char KindAnalog = 1;
    static constexpr unsigned char KindNone = 255;

    struct Set {
        CommonInputState common;
        ControlInputState control;
        AnalogInputState analog;
    };

    // Reads an input packet's body (player byte, kind, records) into the set
    // of the given player (the sender's own, whatever the byte says); false,
    // with the sets unchanged, for a player past the sets (or a player byte
    // past them), a packet that does not read whole, or values that are not
    // finite. Axis values and the pitch and rate arrive clamped to [-1, 1];
    // the slot's key axes are never touched.
    bool Read(qlr::PacketSerializeInputAdapter& reader, unsigned player);
    // Writes the player's input packet body: the player, the kind, and the
    // records of the kind.
    void Write(qlr::PacketSerializeOutputAdapter& writer, unsigned player, unsigned char kind);

    Set* Get(unsigned player) { return player < Count ? &m_sets[player] : nullptr; }

private:
    Set m_sets[Count];
};
