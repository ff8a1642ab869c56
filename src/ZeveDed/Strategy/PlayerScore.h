// A side's kills and losses: networked (with a second copy of each) and
// local, and a byte that says they changed since the score table looked;
// and the shots its weapons sent out (for the match log, not the table).
//
// Saved record (within the side's): seven UInt32, the networked kills and
// losses, their copies, the local kills and losses and the shots. The
// changed byte is not saved: a loaded score shows as changed.
#pragma once

#include <cstdint>

namespace qlr {
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

class PlayerScore {
public:
    // A kill or a loss in a networked session or a local one.
    void AddKill(bool networked);
    void AddLoss(bool networked);
    void AddShot() { ++m_shots; }

    std::uint32_t GetNetKills() const { return m_netKills; }
    std::uint32_t GetNetLosses() const { return m_netLosses; }
    std::uint32_t GetNetKillsCopy() const { return m_netKillsCopy; }
    std::uint32_t GetNetLossesCopy() const { return m_netLossesCopy; }
    std::uint32_t GetLocalKills() const { return m_localKills; }
    std::uint32_t GetLocalLosses() const { return m_localLosses; }
    std::uint32_t GetShots() const { return m_shots; }
    // Kills and losses, networked and local together.
    std::uint32_t GetKills() const { return m_netKills + m_localKills; }
    std::uint32_t GetLosses() const { return m_netLosses + m_localLosses; }
    void Write(qlr::SerializeOutputAdapter& out) const;
    // A record begins with a UInt32 (what a side's record held before the
    // score was saved begins otherwise).
    static bool IsRecordNext(qlr::SerializeInputAdapter& in);
    // False, the score unchanged, for a record cut short.
    bool Read(qlr::SerializeInputAdapter& in);
    bool TakeChanged()
    {
        const bool changed = m_changed != 0;
        m_changed = 0;
        return changed;
    }

private:
    std::uint8_t m_changed = 0;
    std::uint32_t m_netKills = 0;
    std::uint32_t m_netLosses = 0;
    std::uint32_t m_netKillsCopy = 0;
    std::uint32_t m_netLossesCopy = 0;
    std::uint32_t m_localKills = 0;
    std::uint32_t m_localLosses = 0;
    std::uint32_t m_shots = 0;
};
