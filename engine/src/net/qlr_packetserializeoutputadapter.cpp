#include "net/qlr_packetserializeoutputadapter.h"

#include <cmath>
#include <cstring>

namespace qlr {

void PacketSerializeOutputAdapter::WriteFloatData(unsigned char* at, float value)
{
    unsigned int bits;
    std::memcpy(&bits, &value, 4);
    WriteIntData(at, bits);
}

void PacketSerializeOutputAdapter::WriteMask(unsigned char tag, unsigned char mask)
{
    unsigned char* at = PutData(3);
    if (!at)
        return;
    at[0] = tag;
    at[1] = PACKET_TAG_UBYTE;
    at[2] = mask;
}

void PacketSerializeOutputAdapter::WriteBool(const bool& value) { WriteMask(PACKET_TAG_BOOL, value ? 1 : 0); }

namespace {

// The value's place in [min, max] over 0 to `steps`, clamped and truncated
// toward zero.
uint QuantiseFloat(float value, float min, float max, double steps)
{
    const float q = static_cast<float>((static_cast<double>(value) - min) * steps / (static_cast<double>(max) - min));
    if (!(q > 0.0f)) // below zero, and not a number
        return 0;
    if (q > static_cast<float>(steps))
        return static_cast<uint>(steps);
    return static_cast<uint>(q);
}

bool IsIdentityRow43(const Vector3& row, int r)
{
    for (int c = 0; c < 3; ++c) {
        if (row[c] != (c == r ? 1.0f : 0.0f))
            return false;
    }
    return true;
}

} // namespace

void PacketSerializeOutputAdapter::WriteFloatAsByte(const float& value, float min, float max)
{
    const unsigned char b = static_cast<unsigned char>(QuantiseFloat(value, min, max, 255.0));
    WriteID(b);
}

void PacketSerializeOutputAdapter::WriteFloatAsShort(const float& value, float min, float max)
{
    const unsigned short s = static_cast<unsigned short>(QuantiseFloat(value, min, max, 65535.0));
    WriteUInt16(s);
}

void PacketSerializeOutputAdapter::WriteString(CStr text)
{
    const uint length = text.IsNull() ? 0 : text.Length();
    if (length >= 0xFFFF) { // 65535 is the null text's mark
        m_bError = true;
        return;
    }
    const unsigned short mark = text.IsNull() ? 0xFFFF : static_cast<unsigned short>(length);
    unsigned char* at = PutData(4 + length);
    if (!at)
        return;
    at[0] = PACKET_TAG_STRING;
    at[1] = PACKET_TAG_UINT16;
    WriteShortData(at + 2, mark);
    if (length)
        std::memcpy(at + 4, text.cstr(), length);
}

void PacketSerializeOutputAdapter::WriteData(const unsigned char* data, unsigned int count)
{
    unsigned char* at = PutData(count);
    if (at && count)
        std::memcpy(at, data, count);
}

void PacketSerializeOutputAdapter::WriteID(const unsigned char& id)
{
    unsigned char* at = PutData(1);
    if (at)
        at[0] = id;
}

void PacketSerializeOutputAdapter::WriteObjectID(unsigned short id)
{
    unsigned char* at = PutData(4);
    if (!at)
        return;
    at[0] = PACKET_TAG_OBJECTID;
    at[1] = PACKET_TAG_UINT16;
    WriteShortData(at + 2, id);
}

void PacketSerializeOutputAdapter::WriteVector3(const Vector3& v)
{
    unsigned char mask = 0;
    for (int i = 0; i < 3; ++i) {
        if (v[i] != 0.0f)
            mask |= static_cast<unsigned char>(1u << i);
        if (v[i] < 0.0f)
            mask |= static_cast<unsigned char>(8u << i);
    }
    const float xx = v.x * v.x, yy = v.y * v.y, zz = v.z * v.z;
    const float sum = xx + yy + zz;
    const bool unit = std::fabs(1.0f - sum) < 0.0001f;
    if (unit)
        mask |= 0x40;
    WriteMask(PACKET_TAG_VECTOR3, mask);
    if (!unit) {
        for (int i = 0; i < 3; ++i) {
            if (mask & (1u << i))
                WriteFloat(v[i]);
        }
        return;
    }
    // Unit vectors: the magnitudes of all but the last non-zero component;
    // the reader rebuilds the last from the length.
    int written = 0;
    const int nonZero = (mask & 1) + ((mask >> 1) & 1) + ((mask >> 2) & 1);
    for (int i = 0; i < 3 && written < nonZero - 1; ++i) {
        if (mask & (1u << i)) {
            WriteFloatAsShort(std::fabs(v[i]), 0.0f, 1.0f);
            ++written;
        }
    }
}

void PacketSerializeOutputAdapter::WriteVector4(const Vector4& v)
{
    unsigned char mask = 0;
    for (int i = 0; i < 4; ++i) {
        if (v[i] != 0.0f)
            mask |= static_cast<unsigned char>(1u << i);
    }
    WriteMask(PACKET_TAG_VECTOR4, mask);
    for (int i = 0; i < 4; ++i) {
        if (mask & (1u << i))
            WriteFloat(v[i]);
    }
}

void PacketSerializeOutputAdapter::WriteMatrix43(const Matrix43& m)
{
    unsigned char mask = 0;
    for (int r = 0; r < 4; ++r) {
        if (IsIdentityRow43(m[r], r))
            mask |= static_cast<unsigned char>(1u << r);
        if (m[r].x == 0.0f || m[r].y == 0.0f || m[r].z == 0.0f)
            mask |= static_cast<unsigned char>(0x10u << r);
    }
    WriteMask(PACKET_TAG_MATRIX43, mask);
    if ((mask & 0x0F) == 0x0F)
        return;
    for (int r = 0; r < 4; ++r)
        WriteVector3(m[r]);
}

void PacketSerializeOutputAdapter::WriteMatrix44(const Matrix44& m)
{
    unsigned char mask = 0;
    for (int r = 0; r < 4; ++r) {
        bool identity = true, zero = false;
        for (int c = 0; c < 4; ++c) {
            identity = identity && m[r][c] == (c == r ? 1.0f : 0.0f);
            zero = zero || m[r][c] == 0.0f;
        }
        if (identity)
            mask |= static_cast<unsigned char>(1u << r);
        if (zero)
            mask |= static_cast<unsigned char>(0x10u << r);
    }
    WriteMask(PACKET_TAG_MATRIX44, mask);
    if ((mask & 0x0F) == 0x0F)
        return;
    for (int r = 0; r < 4; ++r) {
        if (mask & (1u << r))
            continue;
        if (mask & (0x10u << r)) {
            WriteVector4(m[r]);
        } else {
            for (int c = 0; c < 4; ++c)
                WriteFloat(m[r][c]);
        }
    }
}

void PacketSerializeOutputAdapter::WriteAAB(const AAB& box)
{
    const float values[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
    unsigned char mask = 0;
    for (int i = 0; i < 6; ++i) {
        if (values[i] != 0.0f)
            mask |= static_cast<unsigned char>(1u << i);
    }
    WriteMask(PACKET_TAG_AAB, mask);
    for (int i = 0; i < 6; ++i) {
        if (mask & (1u << i))
            WriteFloat(values[i]);
    }
}

void PacketSerializeOutputAdapter::WriteMatrix43AsQuaternionVector(const Matrix43& m)
{
    const Quaternion q = Quaternion::FromMatrix(m.GetMatrix33());
    const Vector3& t = m[3];
    unsigned char mask = 0;
    if (q.x != 0.0f)
        mask |= 0x01;
    if (q.y != 0.0f)
        mask |= 0x02;
    if (q.z != 0.0f)
        mask |= 0x04;
    if (q.w != 1.0f)
        mask |= 0x08;
    if (t.x != 0.0f)
        mask |= 0x10;
    if (t.y != 0.0f)
        mask |= 0x20;
    if (t.z != 0.0f)
        mask |= 0x40;
    if (q.z < 0.0f)
        mask |= 0x80;
    WriteMask(PACKET_TAG_MATRIX43QV, mask);
    // The quaternion's components over [-1, 1]: (q + 1) * 65535 * 0.5.
    auto quantised = [this](float value) {
        const float s = static_cast<float>((static_cast<double>(value) + 1.0) * 65535.0 * 0.5);
        unsigned short u = 0;
        if (s > 65535.0f)
            u = 65535;
        else if (s > 0.0f)
            u = static_cast<unsigned short>(s);
        WriteUInt16(u);
    };
    if (mask & 0x01)
        quantised(q.x);
    if (mask & 0x02)
        quantised(q.y);
    if (mask & 0x08)
        quantised(q.w);
    if (mask & 0x10)
        WriteFloat(t.x);
    if (mask & 0x20)
        WriteFloat(t.y);
    if (mask & 0x40)
        WriteFloat(t.z);
}

} // namespace qlr
