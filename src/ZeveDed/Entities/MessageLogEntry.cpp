#include "MessageLogEntry.h"

#include "core/qlr_serialize.h"

void MessageLogEntry::Write(qlr::SerializeOutputAdapter& out) const
{
    TextWithArgs::Write(out);
    out.WriteUInt8(m_flags);
    for (uint8_t part : m_time)
        out.WriteUInt8(part);
}

void MessageLogEntry::Read(qlr::SerializeInputAdapter& in)
{
    TextWithArgs::Read(in);
    m_flags = in.ReadUInt8();
    for (uint8_t& part : m_time)
        part = in.ReadUInt8();
}
