#include "net/qlr_packetserializeinputadapter.h"

#include <cmath>
#include <cstring>

namespace qlr {

float PacketSerializeInputAdapter::ReadFloatData(const unsigned char* at)
{
    const unsigned int bits = ReadIntData(at);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// The tag of a compact entry and its mask, a UByte entry; 0 on failure.
unsigned char PacketSerializeInputAdapter::ReadMask(unsigned char tag)
{
    if (!Expect(tag))
        return 0;
    return ReadUByte();
}

bool PacketSerializeInputAdapter::ReadBool() { return ReadMask(PACKET_TAG_BOOL) != 0; }

unsigned short PacketSerializeInputAdapter::ReadObjectID()
{
    if (!Expect(PACKET_TAG_OBJECTID))
        return 0;
    return ReadUInt16();
}

float PacketSerializeInputAdapter::ReadFloatAsByte(float min, float max)
{
    const unsigned char* at = GetData(1);
    const unsigned char b = at ? *at : 0;
    return min + (max - min) / 255.0f * static_cast<float>(b);
}

float PacketSerializeInputAdapter::ReadFloatAsShort(float min, float max)
{
    const unsigned short s = ReadUInt16();
    return min + (max - min) / 65535.0f * static_cast<float>(s);
}

bool PacketSerializeInputAdapter::ReadStringView(const char*& text, unsigned& length)
{
    text = nullptr;
    length = 0;
    if (!Expect(PACKET_TAG_STRING))
        return false;
    const unsigned short count = ReadUInt16();
    if (m_bError || count == 0xFFFF)
        return false;
    const unsigned char* at = GetData(count);
    if (!at)
        return false;
    text = reinterpret_cast<const char*>(at);
    length = count;
    return true;
}

bool PacketSerializeInputAdapter::ReadString(String& out)
{
    out.Empty();
    const char* text = nullptr;
    unsigned length = 0;
    if (!ReadStringView(text, length))
        return false;
    if (length && !out.Assign(text, length)) {
        m_bError = true;
        return false;
    }
    return true;
}

void PacketSerializeInputAdapter::ReadData(unsigned char* destination, unsigned int count)
{
    const unsigned char* at = GetData(count);
    if (at && count)
        std::memcpy(destination, at, count);
    else if (!at && count)
        std::memset(destination, 0, count);
}

void PacketSerializeInputAdapter::ReadID(const unsigned char&) { GetData(1); }

Vector3 PacketSerializeInputAdapter::ReadVector3()
{
    Vector3 v(0.0f, 0.0f, 0.0f);
    const unsigned char mask = ReadMask(PACKET_TAG_VECTOR3);
    if (m_bError)
        return v;
    if (!(mask & 0x40)) {
        for (int i = 0; i < 3; ++i) {
            if (mask & (1u << i))
                v[i] = ReadFloat();
        }
        return m_bError ? Vector3(0.0f, 0.0f, 0.0f) : v;
    }
    auto sign = [mask](int i, float magnitude) { return (mask & (8u << i)) ? -magnitude : magnitude; };
    int nonZero[3];
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        if (mask & (1u << i))
            nonZero[n++] = i;
    }
    if (n == 1) {
        v[nonZero[0]] = sign(nonZero[0], 1.0f);
        return v;
    }
    float squares = 0.0f;
    for (int k = 0; k < n - 1; ++k) {
        const float a = ReadFloatAsShort(0.0f, 1.0f);
        v[nonZero[k]] = sign(nonZero[k], a);
        squares += a * a;
    }
    if (n > 1)
        v[nonZero[n - 1]] = sign(nonZero[n - 1], std::sqrt(1.0f - std::fmin(squares, 1.0f)));
    return m_bError ? Vector3(0.0f, 0.0f, 0.0f) : v;
}

Vector4 PacketSerializeInputAdapter::ReadVector4()
{
    Vector4 v(0.0f, 0.0f, 0.0f, 0.0f);
    const unsigned char mask = ReadMask(PACKET_TAG_VECTOR4);
    for (int i = 0; i < 4; ++i) {
        if (mask & (1u << i))
            v[i] = ReadFloat();
    }
    return m_bError ? Vector4(0.0f, 0.0f, 0.0f, 0.0f) : v;
}

Matrix43 PacketSerializeInputAdapter::ReadMatrix43()
{
    Matrix43 m(true);
    const unsigned char mask = ReadMask(PACKET_TAG_MATRIX43);
    if (m_bError || (mask & 0x0F) == 0x0F)
        return m;
    for (int r = 0; r < 4; ++r)
        m[r] = ReadVector3();
    if (m_bError)
        m.SetIdentity();
    return m;
}

Matrix44 PacketSerializeInputAdapter::ReadMatrix44()
{
    Matrix44 m;
    m.SetIdentity();
    const unsigned char mask = ReadMask(PACKET_TAG_MATRIX44);
    if (m_bError || (mask & 0x0F) == 0x0F)
        return m;
    for (int r = 0; r < 4; ++r) {
        if (mask & (1u << r))
            continue;
        if (mask & (0x10u << r)) {
            m[r] = ReadVector4();
        } else {
            for (int c = 0; c < 4; ++c)
                m[r][c] = ReadFloat();
        }
    }
    if (m_bError)
        m.SetIdentity();
    return m;
}

AAB PacketSerializeInputAdapter::ReadAAB()
{
    float values[6] = {};
    const unsigned char mask = ReadMask(PACKET_TAG_AAB);
    for (int i = 0; i < 6; ++i) {
        if (mask & (1u << i))
            values[i] = ReadFloat();
    }
    if (m_bError)
        return AAB(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    return AAB(values[0], values[1], values[2], values[3], values[4], values[5]);
}

Quaternion PacketSerializeInputAdapter::ReadMatrix43AsQuaternionVector(Vector3& translation)
{
    Quaternion q(0.0f, 0.0f, 0.0f, 1.0f);
    translation = Vector3(0.0f, 0.0f, 0.0f);
    const unsigned char mask = ReadMask(PACKET_TAG_MATRIX43QV);
    if (m_bError)
        return q;
    auto quantised = [this]() { return static_cast<float>(ReadUInt16()) * 2.0f / 65535.0f - 1.0f; };
    if (mask & 0x01)
        q.x = quantised();
    if (mask & 0x02)
        q.y = quantised();
    if (mask & 0x08)
        q.w = quantised();
    if (mask & 0x10)
        translation.x = ReadFloat();
    if (mask & 0x20)
        translation.y = ReadFloat();
    if (mask & 0x40)
        translation.z = ReadFloat();
    q.z = std::sqrt(1.0f - std::fmin(q.x * q.x + q.y * q.y + q.w * q.w, 1.0f));
    if (mask & 0x80)
        q.z = -q.z;
    if (m_bError) {
        translation = Vector3(0.0f, 0.0f, 0.0f);
        return Quaternion(0.0f, 0.0f, 0.0f, 1.0f);
    }
    return q;
}

void PacketSerializeInputAdapter::Skip(uint count)
{
    if (m_iPosition >= m_iLength || count > m_iLength - m_iPosition)
        m_iPosition = m_iLength > m_iPosition ? m_iLength : m_iPosition;
    else
        m_iPosition += count;
}

} // namespace qlr
