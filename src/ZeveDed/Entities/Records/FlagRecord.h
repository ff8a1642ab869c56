// The serialisable flag record: one 32-bit flag word that interactive
// entities and map point entities save and load with their data.
#pragma once

#include <cstdint>

#include "core/qlr_serialize.h"

namespace game {

class FlagRecord {
public:
    std::uint32_t GetFlags() const { return m_flags; }
    void SetFlags(std::uint32_t flags) { m_flags = flags; }

    // Reads the flag word, keeps it and answers it.
    std::uint32_t Read(qlr::SerializeInputAdapter& in)
    {
        m_flags = in.ReadUInt32();
        return m_flags;
    }
    void Write(qlr::SerializeOutputAdapter& out) const { out.WriteUInt32(m_flags); }

private:
    std::uint32_t m_flags = 0;
};

} // namespace game
