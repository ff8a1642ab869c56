// The session's message log: every message the game logs under a category
// (the scripts' messages, the radio's, the hints as type 8), kept
// unformatted with its arguments and stamped with the campaign day, hour
// and minute it was logged at, oldest first. The statistics screen's lists
// and its ship log read it by index; a saved game keeps it whole; a session
// that ends empties it.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/MessageLogEntry.h"
#include "ZeveDed/GUI/ShipLogEntries.h"

class CGame;

namespace qlr {
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

class SessionMessageLog : public ShipLogEntries {
public:
    static constexpr uint8_t HintType = 8;

    explicit SessionMessageLog(CGame& game) : m_game(game) {}
    SessionMessageLog(const SessionMessageLog&) = delete;
    SessionMessageLog& operator=(const SessionMessageLog&) = delete;

    // A new entry of that type stamped with the campaign time now; the
    // arguments (up to the first empty one) are kept in the engine's string
    // pool. The answer is the entry's index.
    int Add(const char* text, const std::vector<std::string>& args, uint8_t type);
    // An entry made elsewhere, stamp and all.
    int Append(const MessageLogEntry& entry);

    uint32_t GetCount() const { return static_cast<uint32_t>(m_entries.size()); }
    const MessageLogEntry* GetShipLogEntry(uint32_t index) const override
    {
        return index < m_entries.size() ? m_entries[index].get() : nullptr;
    }
    uint32_t GetShipLogSerial() const override { return m_serial; }
    void Clear()
    {
        m_entries.clear();
        m_ownArgs.clear();
        ++m_serial;
    }

    // The count, then each entry's own record, oldest first.
    void Write(qlr::SerializeOutputAdapter& out) const;
    // Replaces the log with the saved one; false (and the log left empty)
    // when the count cannot fit the bytes left or an entry breaks off.
    bool Read(qlr::SerializeInputAdapter& in);

private:
    CGame& m_game;
    std::vector<std::unique_ptr<MessageLogEntry>> m_entries;
    // Arguments kept here when there is no string pool (never moved: the
    // entries point at them).
    std::deque<std::string> m_ownArgs;
    uint32_t m_serial = 0;
};
