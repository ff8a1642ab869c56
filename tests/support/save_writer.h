// Save files as the game writes them, made on the test's side: the
// container (header record, picture length and bytes, content) through the
// engine's output adapter, for fixtures, dumps and fuzz seeds.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "ZeveDed/Shell/SaveInfo.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"

namespace savefix {

using Bytes = std::vector<unsigned char>;

inline Bytes WriteSave(const SaveInfo& info, const Bytes& picture,
                       const std::function<void(qlr::SerializeOutputAdapter&)>& body = {})
{
    qlr::MemoryBuffer buffer;
    qlr::CMemoryOutputStream stream(&buffer);
    qlr::SerializeOutputAdapter out(SAVE_FILE_CODE, SAVE_FILE_VERSION, SAVE_FILE_FLAGS, &stream);
    info.Write(out);
    out.WriteUInt32(static_cast<qlr::uint>(picture.size()));
    if (!picture.empty())
        out.WriteData(picture.data(), static_cast<qlr::uint>(picture.size()));
    if (body)
        body(out);
    if (!out.Close())
        return {};
    return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

inline qlr::SDateTime Date(int year, int month, int day, int dayOfWeek = 0, int hour = 12, int minute = 0,
                           int second = 0)
{
    qlr::SDateTime t;
    t.year = static_cast<qlr::ushort>(year);
    t.month = static_cast<qlr::ushort>(month);
    t.day = static_cast<qlr::ushort>(day);
    t.dayOfWeek = static_cast<qlr::ushort>(dayOfWeek);
    t.hour = static_cast<qlr::ushort>(hour);
    t.minute = static_cast<qlr::ushort>(minute);
    t.second = static_cast<qlr::ushort>(second);
    return t;
}

} // namespace savefix
