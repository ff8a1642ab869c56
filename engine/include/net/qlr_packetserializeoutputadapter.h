// Writes typed entries at a running position into the data of an ENet
// packet, little-endian and unaligned. A write that would pass the packet's
// data length stores nothing and marks the writer failed (HasError).
#pragma once
#include <cstring>

#include "common/qlr_strings.h"
#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"
#include "net/qlr_packetserializeadapter.h"

namespace qlr {

class QLR_API PacketSerializeOutputAdapter : public PacketSerializeAdapter {
public:
    PacketSerializeOutputAdapter() = default;
    PacketSerializeOutputAdapter(ENetPacket* packet, NetHost* host) : PacketSerializeAdapter(packet, host) {}

    // The entries of one fixed-size value are written in line: they are the
    // bulk of every message.
    void WriteInt16(const short& value) { WriteTagged(PACKET_TAG_INT16, &value, 2); }
    void WriteUInt16(const unsigned short& value) { WriteTagged(PACKET_TAG_UINT16, &value, 2); }
    void WriteInt32(const int& value) { WriteTagged(PACKET_TAG_INT32, &value, 4); }
    void WriteUInt32(const unsigned int& value) { WriteTagged(PACKET_TAG_UINT32, &value, 4); }
    void WriteFloat(const float& value) { WriteTagged(PACKET_TAG_FLOAT, &value, 4); }
    void WriteByte(const char& value) { WriteTagged(PACKET_TAG_BYTE, &value, 1); }
    void WriteUByte(const unsigned char& value) { WriteTagged(PACKET_TAG_UBYTE, &value, 1); }
    void WriteBool(const bool& value);
    // One bare byte: the value's place in [min, max] over 0 to 255, truncated.
    void WriteFloatAsByte(const float& value, float min, float max);
    // A UInt16 entry: the value's place in [min, max] over 0 to 65535.
    void WriteFloatAsShort(const float& value, float min, float max);
    // The length as a UInt16 entry, then the characters; a null text has the
    // length 65535 and no characters.
    void WriteString(CStr text);
    void WriteData(const unsigned char* data, unsigned int count);
    void WriteID(const unsigned char& id);
    void WriteObjectID(unsigned short id);
    void WriteVector3(const Vector3& v);
    void WriteVector4(const Vector4& v);
    void WriteMatrix43(const Matrix43& m);
    void WriteMatrix44(const Matrix44& m);
    void WriteAAB(const AAB& box);
    void WriteMatrix43AsQuaternionVector(const Matrix43& m);

private:
    // The address of `count` bytes at the position, which advances; null
    // (and the writer failed) when they do not fit.
    unsigned char* PutData(uint count)
    {
        if (m_bError || !m_pPacket || count > m_iLength || m_iPosition > m_iLength - count) {
            m_bError = true;
            return nullptr;
        }
        unsigned char* at = m_pPacket->data + m_iPosition;
        m_iPosition += count;
        return at;
    }
    static void WriteShortData(unsigned char* at, unsigned short value)
    {
        at[0] = static_cast<unsigned char>(value);
        at[1] = static_cast<unsigned char>(value >> 8);
    }
    static void WriteIntData(unsigned char* at, unsigned int value)
    {
        for (int i = 0; i < 4; ++i)
            at[i] = static_cast<unsigned char>(value >> (8 * i));
    }
    void WriteFloatData(unsigned char* at, float value);
    // A tag and a value of `size` bytes (1, 2 or 4), stored as one piece so
    // that a write that does not fit leaves no tag behind.
    void WriteTagged(unsigned char tag, const void* value, uint size)
    {
        unsigned char* at = PutData(1 + size);
        if (!at)
            return;
        at[0] = tag;
        if (size == 1) {
            at[1] = *static_cast<const unsigned char*>(value);
        } else if (size == 2) {
            unsigned short v;
            std::memcpy(&v, value, 2);
            WriteShortData(at + 1, v);
        } else {
            unsigned int v;
            std::memcpy(&v, value, 4);
            WriteIntData(at + 1, v);
        }
    }
    void WriteMask(unsigned char tag, unsigned char mask);
};

} // namespace qlr
