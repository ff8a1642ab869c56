#include "files/qlr_datetime.h"

#include "core/qlr_serialize.h"
#include "plat_time.h"

namespace qlr {

void SDateTime::SetFromSeconds(int64 seconds, uint nanoseconds, bool local)
{
    plat::CalendarTime parts;
    if (!plat::ToCalendarTime(seconds, local, &parts)) {
        Zero();
        return;
    }
    year = static_cast<ushort>(parts.year);
    month = static_cast<ushort>(parts.month);
    dayOfWeek = static_cast<ushort>(parts.dayOfWeek);
    day = static_cast<ushort>(parts.day);
    hour = static_cast<ushort>(parts.hour);
    minute = static_cast<ushort>(parts.minute);
    second = static_cast<ushort>(parts.second);
    millisecond = static_cast<ushort>(nanoseconds / 1000000);
}

void SDateTime::SetCurrent()
{
    int64_t seconds;
    uint32_t nanoseconds;
    plat::GetWallClock(&seconds, &nanoseconds);
    SetFromSeconds(seconds, nanoseconds, true);
}

void SDateTime::SetCurrentUTC()
{
    int64_t seconds;
    uint32_t nanoseconds;
    plat::GetWallClock(&seconds, &nanoseconds);
    SetFromSeconds(seconds, nanoseconds, false);
}

bool SDateTime::operator==(const SDateTime& o) const
{
    return year == o.year && month == o.month && dayOfWeek == o.dayOfWeek && day == o.day && hour == o.hour &&
           minute == o.minute && second == o.second && millisecond == o.millisecond;
}

bool SDateTime::operator<(const SDateTime& o) const
{
    const ushort a[] = {year, month, day, hour, minute, second, millisecond};
    const ushort b[] = {o.year, o.month, o.day, o.hour, o.minute, o.second, o.millisecond};
    for (int i = 0; i < 7; ++i)
        if (a[i] != b[i])
            return a[i] < b[i];
    return false;
}

void SDateTime::Serialize(SerializeOutputAdapter& out) const
{
    for (ushort value : {year, month, dayOfWeek, day, hour, minute, second, millisecond})
        out.WriteUInt16(value);
}

void SDateTime::Serialize(SerializeInputAdapter& in)
{
    for (ushort* field : {&year, &month, &dayOfWeek, &day, &hour, &minute, &second, &millisecond})
        *field = in.ReadUInt16();
}

} // namespace qlr
