#include "core/qlr_serializepool.h"

#include <bitset>
#include <cstring>

#include "common/qlr_endian.h"
#include "common/qlr_staticbuffer.h"
#include "core/qlr_serialize.h"

namespace qlr {

uint SerializeStringPoolSize(const uchar* bytes, uint size)
{
    using A = SerializeAdapter;
    // The table lies where the reader takes it: right after the table of
    // contents (a count, then items of a fixed size), with the header's size.
    if (!bytes || size < A::HEADER_SIZE)
        return MIN_STRING_POOL;
    const uint tocOffset = LoadLE32(bytes + 16);
    if (tocOffset < A::HEADER_SIZE || tocOffset >= size || size - tocOffset < 5)
        return MIN_STRING_POOL;
    const uint count = LoadLE32(bytes + tocOffset + 1);
    const uint afterCount = size - tocOffset - 5;
    if (count > A::MAX_OBJECTS || count > afterCount / A::TOC_ITEM_SIZE)
        return MIN_STRING_POOL;
    const uint offset = tocOffset + 5 + count * A::TOC_ITEM_SIZE;
    const uint tableSize = LoadLE32(bytes + 12);
    if (tableSize > A::MAX_STRING_TABLE || tableSize > size - offset)
        return MIN_STRING_POOL;

    // Split as the reader splits it: at every zero, and a last string
    // without one runs to the table's end. The pool keeps equal texts once:
    // strings of up to two characters, which cost it the most for their
    // bytes, are counted once each (so a table of a million empty strings
    // asks for one); longer ones as if no two were equal.
    const char* table = reinterpret_cast<const char*>(bytes + offset);
    uint64 total = MIN_STRING_POOL;
    bool emptySeen = false;
    std::bitset<256> oneSeen;
    std::bitset<65536> twoSeen;
    for (uint start = 0; start < tableSize;) {
        const void* zero = std::memchr(table + start, 0, tableSize - start);
        const uint end = zero ? static_cast<uint>(static_cast<const char*>(zero) - table) : tableSize;
        const uint length = end - start;
        const auto* text = reinterpret_cast<const uchar*>(table + start);
        bool seen = false;
        if (length == 0) {
            seen = emptySeen;
            emptySeen = true;
        } else if (length == 1) {
            seen = oneSeen.test(text[0]);
            oneSeen.set(text[0]);
        } else if (length == 2) {
            const uint key = static_cast<uint>(text[0]) << 8 | text[1];
            seen = twoSeen.test(key);
            twoSeen.set(key);
        }
        if (!seen)
            total += IStaticBuffer::StringBytes(length);
        start = end + 1;
    }
    // At most MAX_STRING_TABLE strings of a bounded cost each: far below
    // 32 bits.
    return static_cast<uint>(total);
}

} // namespace qlr
