// Writes typed entries at a running position into the data of an ENet
// packet, little-endian and unaligned. A write that would pass the packet's
// data length stores nothing and marks the writer failed (HasError).
#pragma once
#include "common/qlr_strings.h"
#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"
#include "net/qlr_packetserializeadapter.h"

namespace qlr {

class QLR_API PacketSerializeOutputAdapter : public PacketSerializeAdapter {
public:
    PacketSerializeOutputAdapter() = default;
    PacketSerializeOutputAdapter(ENetPacket* packet, NetHost* host) : PacketSerializeAdapter(packet, host) {}

    void WriteInt16(const short& value);
    void WriteUInt16(const unsigned short& value);
    void WriteInt32(const int& value);
    void WriteUInt32(const unsigned int& value);
    void WriteFloat(const float& value);
    void WriteByte(const char& value);
    void WriteUByte(const unsigned char& value);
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
    unsigned char* PutData(uint count);
    void WriteShortData(unsigned char* at, unsigned short value);
    void WriteIntData(unsigned char* at, unsigned int value);
    void WriteFloatData(unsigned char* at, float value);
    void WriteTagged(unsigned char tag, const void* value, uint size);
    void WriteMask(unsigned char tag, unsigned char mask);
};

} // namespace qlr
