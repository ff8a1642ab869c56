// A calendar time as file descriptions, archives and saves carry it.
#pragma once
#include "qlr_api.h"

namespace qlr {

class SerializeOutputAdapter;
class SerializeInputAdapter;

// A calendar time; day of week 0 is Sunday.
struct QLR_API SDateTime {
    ushort year = 0;
    ushort month = 0; // 1 to 12
    ushort dayOfWeek = 0;
    ushort day = 0;
    ushort hour = 0;
    ushort minute = 0;
    ushort second = 0;
    ushort millisecond = 0;

    void Zero() { *this = SDateTime(); }
    // From the system clock, in local time and in UTC.
    void SetCurrent();
    void SetCurrentUTC();
    // From seconds and nanoseconds since 1970-01-01 UTC, in local time or in
    // UTC; all fields 0 when the system cannot convert them.
    void SetFromSeconds(int64 seconds, uint nanoseconds, bool local);

    bool operator==(const SDateTime& other) const;
    bool operator!=(const SDateTime& other) const { return !(*this == other); }
    // The day of week takes no part in the order.
    bool operator<(const SDateTime& other) const;
    bool operator>(const SDateTime& other) const { return other < *this; }

    // The eight fields in order, as tagged unsigned 16-bit values.
    void Serialize(SerializeOutputAdapter& out) const;
    void Serialize(SerializeInputAdapter& in);
};

} // namespace qlr
