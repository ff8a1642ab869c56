// A run of tagged values of a fixed size handed to a save writer in one
// piece: the same bytes as the writer's own WriteBool, WriteUInt8,
// WriteUInt16, WriteInt32, WriteUInt32, WriteFloat and WriteMatrix43 calls
// in the same order, with one write for the run instead of one per value.
// Into a memory stream the values are made in place in its buffer and then
// taken; into other streams they are made on the stack and written.
//
// The run holds at most Max bytes; a value that does not fit sends what
// the run holds first, so the capacity never changes what is written. A
// run must be flushed (or go out of scope) before anything else is written
// through the same writer.
#pragma once

#include "core/qlr_serialize.h"

namespace qlr {

template <uint Max> class SerializeRun {
    static_assert(Max >= 9, "a run holds at least one value of every kind");

public:
    explicit SerializeRun(SerializeOutputAdapter& out) : m_Out(out) {}
    ~SerializeRun() { Flush(); }
    SerializeRun(const SerializeRun&) = delete;
    SerializeRun& operator=(const SerializeRun&) = delete;

    void Bool(bool value) { Byte(ST_BOOL, value ? 1 : 0); }
    void UInt8(uchar value) { Byte(ST_UINT8, value); }
    void UInt16(ushort value)
    {
        uchar* at = Take(3);
        at[0] = ST_UINT16;
        PutLE16(at + 1, value);
    }
    void Int32(int value) { Word(ST_INT32, static_cast<uint>(value)); }
    void UInt32(uint value) { Word(ST_UINT32, value); }
    void Float(float value) { Word(ST_FLOAT, __builtin_bit_cast(uint, value)); }
    // Twelve floats in the value's memory order, as WriteMatrix43 writes
    // them.
    template <class M> void Matrix43(const M& m)
    {
        static_assert(Max >= 49 && sizeof(M) >= 48, "a run of a 4 x 3 matrix");
        uchar* at = Take(49);
        at[0] = ST_MATRIX43;
        const auto* floats = reinterpret_cast<const uchar*>(&m);
        if constexpr (std::endian::native == std::endian::little) {
            __builtin_memcpy(at + 1, floats, 48);
        } else {
            for (uint i = 0; i < 12; ++i) {
                uint bits;
                __builtin_memcpy(&bits, floats + i * 4, 4);
                PutLE32(at + 1 + i * 4, bits);
            }
        }
    }

    // Hands what the run holds to the writer and empties it.
    void Flush()
    {
        if (m_iSize) {
            if (m_pBase == m_Bytes)
                m_Out.WriteData(m_Bytes, m_iSize);
            else
                m_Out.TakeRun(m_iSize);
        }
        m_iSize = 0;
    }

private:
    uchar* Take(uint n)
    {
        if (m_iSize + n > Max)
            Flush();
        // The room is found when a run starts: after a flush the writer may
        // have written on.
        if (m_iSize == 0) {
            uchar* room = m_Out.RunRoom(Max);
            m_pBase = room ? room : m_Bytes;
        }
        uchar* at = m_pBase + m_iSize;
        m_iSize += n;
        return at;
    }
    void Byte(uchar tag, uchar value)
    {
        uchar* at = Take(2);
        at[0] = tag;
        at[1] = value;
    }
    void Word(uchar tag, uint value)
    {
        uchar* at = Take(5);
        at[0] = tag;
        PutLE32(at + 1, value);
    }

    SerializeOutputAdapter& m_Out;
    uint m_iSize = 0;
    uchar* m_pBase = m_Bytes;
    uchar m_Bytes[Max];
};

} // namespace qlr
