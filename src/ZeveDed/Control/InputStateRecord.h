// The base of the input-state records that travel in a player's input
// packet: each reads and writes itself; the base carries nothing.
#pragma once

namespace qlr {
class PacketSerializeInputAdapter;
class PacketSerializeOutputAdapter;
} // namespace qlr

class InputStateRecord {
public:
    virtual ~InputStateRecord() = default;
    virtual void Read(qlr::PacketSerializeInputAdapter&) {}
    virtual void Write(qlr::PacketSerializeOutputAdapter&) {}
};
