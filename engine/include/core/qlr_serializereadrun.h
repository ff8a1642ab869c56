// A run of tagged values of a fixed size taken from a save reader in one
// piece: the same values, the same errors and the same position as the
// reader's own ReadBool, ReadUInt8, ReadUInt16, ReadInt32, ReadUInt32,
// ReadFloat, ReadMatrix43 and ReadReference calls in the same order.
//
// When the stream's bytes lie in memory the run finds, once, how many of
// them lie before the next object's data; each value within them is taken
// in place under one bound, and the reader's position moves past them all
// at once when the run is flushed. A value that does not lie within them
// (a short record, a record that reaches another object's data) flushes
// what the run took and goes through the reader's single read, exactly as
// it would have gone without the run; the run then finds its bytes again
// for the next value. Other streams get single reads throughout.
//
// Nothing is read through the reader itself while the run holds values it
// has not flushed: Flush first, or read through Flushed (the run flushes
// when it goes out of scope).
#pragma once

#include "core/qlr_serialize.h"

namespace qlr {

class SerializeReadRun {
public:
    explicit SerializeReadRun(SerializeInputAdapter& in) : m_In(in) { Find(); }
    ~SerializeReadRun() { Flush(); }
    SerializeReadRun(const SerializeReadRun&) = delete;
    SerializeReadRun& operator=(const SerializeReadRun&) = delete;

    bool Bool() { return UInt8() == 1; }
    uchar UInt8()
    {
        if (const uchar* bytes = Next(2))
            return bytes[1];
        return m_In.ReadUInt8();
    }
    ushort UInt16()
    {
        if (const uchar* bytes = Next(3))
            return LoadLE16(bytes + 1);
        return m_In.ReadUInt16();
    }
    int Int32() { return static_cast<int>(UInt32()); }
    uint UInt32()
    {
        if (const uchar* bytes = Next(5))
            return LoadLE32(bytes + 1);
        return m_In.ReadUInt32();
    }
    float Float() { return __builtin_bit_cast(float, UInt32()); }
    // Twelve floats into the value's memory, as ReadMatrix43 stores them.
    template <class M> void Matrix43(M& m)
    {
        static_assert(sizeof(M) >= 48, "a 4 x 3 matrix");
        if (const uchar* bytes = Next(49)) {
            auto* out = reinterpret_cast<uchar*>(&m);
            if constexpr (std::endian::native == std::endian::little) {
                __builtin_memcpy(out, bytes + 1, 48);
            } else {
                for (uint i = 0; i < 12; ++i) {
                    const uint bits = LoadLE32(bytes + 1 + i * 4);
                    __builtin_memcpy(out + i * 4, &bits, 4);
                }
            }
            return;
        }
        m_In.ReadMatrix43(m);
    }
    // The created object a reference names, as ReadReference answers it.
    void* Reference(uint type = 0)
    {
        if (const uchar* bytes = Next(6)) {
            const uint key = LoadLE32(bytes + 2);
            return key ? m_In.ResolveReference(key, type) : nullptr;
        }
        return m_In.ReadReference(type);
    }

    bool HasReadError() const { return m_In.HasReadError(); }
    void SetReadError() { m_In.SetReadError(); }

    // Moves the reader past the values taken so far; the run finds its
    // bytes again at the next value.
    void Flush()
    {
        if (m_pAt != m_pStart)
            m_In.PassRun(static_cast<uint>(m_pAt - m_pStart));
        m_pStart = m_pAt = m_pEnd = nullptr;
    }

    // The reader, moved past the values taken so far, for reads of its own
    // (a record of variable size).
    SerializeInputAdapter& Flushed()
    {
        Flush();
        return m_In;
    }

private:
    // The next n bytes in place, or null for a single read.
    [[gnu::always_inline]] const uchar* Next(uint n)
    {
        if (const uchar* at = Take(n))
            return at;
        return Refind(n);
    }
    // The value lies past the bytes found: what was taken is passed over,
    // the bytes are found again from there, and the value is taken from
    // them when it lies within them. Otherwise the single read takes it,
    // and the bytes are found again after it.
    [[gnu::noinline]] const uchar* Refind(uint n)
    {
        Flush();
        Find();
        if (const uchar* at = Take(n))
            return at;
        m_pStart = m_pAt = m_pEnd = nullptr;
        return nullptr;
    }
    // The next n bytes when they lie within the bytes found, else null.
    [[gnu::always_inline]] const uchar* Take(uint n)
    {
        if (static_cast<size_t>(m_pEnd - m_pAt) < n)
            return nullptr;
        const uchar* at = m_pAt;
        m_pAt += n;
        return at;
    }
    void Find()
    {
        uint size = 0;
        const uchar* bytes = m_In.RunWindow(size);
        m_pStart = m_pAt = bytes;
        m_pEnd = bytes ? bytes + size : nullptr;
    }

    SerializeInputAdapter& m_In;
    const uchar* m_pStart = nullptr;
    const uchar* m_pAt = nullptr;
    const uchar* m_pEnd = nullptr;
};

} // namespace qlr
