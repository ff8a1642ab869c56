#include "ZeveDed/Session/SessionMessageLog.h"

#include <algorithm>

#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/SaveGameBlocks.h"
#include "core/qlr_serialize.h"

namespace {

// A stamp part as its byte: a campaign past day 255 keeps showing 255.
uint8_t StampByte(int value)
{
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

// The least an entry takes in a save: a byte at least for each of its text,
// argument count, flags and three stamp parts.
constexpr qlr::uint kLeastEntryBytes = 6;

} // namespace

int SessionMessageLog::Add(const char* text, const std::vector<std::string>& args, uint8_t type)
{
    std::vector<const char*> pooled;
    for (const std::string& arg : args) {
        if (arg.empty())
            break;
        const char* kept = qlr::CStr(arg.c_str()).Static().cstr();
        // Without the engine's string pool the log keeps its own copy.
        if (!kept)
            kept = m_ownArgs.emplace_back(arg).c_str();
        pooled.push_back(kept);
    }
    pooled.push_back(nullptr);
    int days = 0, hours = 0, minutes = 0;
    m_game.GetCampaignTimeParts(days, hours, minutes);
    return Append(MessageLogEntry(StampByte(days), StampByte(hours), StampByte(minutes), text ? text : "",
                                  pooled.data(), type));
}

int SessionMessageLog::Append(const MessageLogEntry& entry)
{
    m_entries.push_back(std::make_unique<MessageLogEntry>(entry));
    return static_cast<int>(m_entries.size() - 1);
}

void SessionMessageLog::Write(qlr::SerializeOutputAdapter& out) const
{
    out.WriteUInt32(static_cast<qlr::uint>(m_entries.size()));
    for (const auto& entry : m_entries)
        entry->Write(out);
}

bool SessionMessageLog::Read(qlr::SerializeInputAdapter& in)
{
    Clear();
    const qlr::uint count = in.ReadUInt32();
    if (in.HasReadError() || !SaveGameBlocks::Fits(in, count, kLeastEntryBytes))
        return false;
    std::vector<std::unique_ptr<MessageLogEntry>> entries;
    entries.reserve(count);
    for (qlr::uint i = 0; i < count; ++i) {
        auto entry = std::make_unique<MessageLogEntry>();
        entry->Read(in);
        if (in.HasReadError())
            return false;
        entries.push_back(std::move(entry));
    }
    m_entries = std::move(entries);
    return true;
}
