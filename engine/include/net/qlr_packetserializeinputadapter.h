// Reads the entries of a PacketSerializeOutputAdapter back in the order they
// were written. Every read checks the entry's tag and that the entry lies
// within the packet's data; a failed read answers zero values and marks the
// reader failed (HasError), and every later read fails too.
#pragma once
#include <cstring>

#include "common/qlr_strings.h"
#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"
#include "net/qlr_packetserializeadapter.h"

namespace qlr {

class QLR_API PacketSerializeInputAdapter : public PacketSerializeAdapter {
public:
    PacketSerializeInputAdapter() = default;
    PacketSerializeInputAdapter(ENetPacket* packet, NetHost* host) : PacketSerializeAdapter(packet, host) {}

    // The entries of one fixed-size value are read in line: they are the
    // bulk of every message.
    short ReadInt16() { return static_cast<short>(ReadTagged<unsigned short>(PACKET_TAG_INT16)); }
    unsigned short ReadUInt16() { return ReadTagged<unsigned short>(PACKET_TAG_UINT16); }
    int ReadInt32() { return static_cast<int>(ReadTagged<unsigned int>(PACKET_TAG_INT32)); }
    unsigned int ReadUInt32() { return ReadTagged<unsigned int>(PACKET_TAG_UINT32); }
    float ReadFloat()
    {
        const unsigned int bits = ReadTagged<unsigned int>(PACKET_TAG_FLOAT);
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    char ReadByte() { return static_cast<char>(ReadTagged<unsigned char>(PACKET_TAG_BYTE)); }
    unsigned char ReadUByte() { return ReadTagged<unsigned char>(PACKET_TAG_UBYTE); }
    bool ReadBool();
    unsigned short ReadObjectID();
    float ReadFloatAsByte(float min, float max);
    float ReadFloatAsShort(float min, float max);
    // The text into `out` (a copy of its own); false for the null text (out
    // is emptied) and on a failed read.
    bool ReadString(String& out);
    // The text where it lies: its bytes in the packet (valid while the
    // packet lives, without a terminator) and its length; no copy is made.
    // False for the null text (text null, length 0) and on a failed read.
    bool ReadStringView(const char*& text, unsigned& length);
    void ReadData(unsigned char* destination, unsigned int count);
    void ReadID(const unsigned char&);
    Vector3 ReadVector3();
    Vector4 ReadVector4();
    Matrix43 ReadMatrix43();
    Matrix44 ReadMatrix44();
    AAB ReadAAB();
    Quaternion ReadMatrix43AsQuaternionVector(Vector3& translation);

    // Advances by count, but not beyond the end.
    void Skip(uint count);
    bool IsOnEnd() const { return m_iPosition >= m_iLength; }

protected:
    // The address of `count` bytes at the position, which advances; null
    // (and the reader failed) when fewer remain.
    const unsigned char* GetData(uint count)
    {
        if (m_bError || !m_pPacket || count > m_iLength || m_iPosition > m_iLength - count) {
            m_bError = true;
            return nullptr;
        }
        const unsigned char* at = m_pPacket->data + m_iPosition;
        m_iPosition += count;
        return at;
    }
    // Takes the tag byte, failing when it is not `tag`.
    bool Expect(unsigned char tag)
    {
        const unsigned char* at = GetData(1);
        if (!at)
            return false;
        if (*at != tag) {
            m_bError = true;
            return false;
        }
        return true;
    }
    static unsigned short ReadShortData(const unsigned char* at)
    {
        return static_cast<unsigned short>(at[0] | (at[1] << 8));
    }
    static unsigned int ReadIntData(const unsigned char* at)
    {
        return static_cast<unsigned int>(at[0]) | (static_cast<unsigned int>(at[1]) << 8) |
               (static_cast<unsigned int>(at[2]) << 16) | (static_cast<unsigned int>(at[3]) << 24);
    }
    static float ReadFloatData(const unsigned char* at);

private:
    // The value (of 1, 2 or 4 bytes) of an entry tagged `tag`; 0 when the
    // read fails.
    template <typename T>
    T ReadTagged(unsigned char tag)
    {
        if (!Expect(tag))
            return 0;
        const unsigned char* at = GetData(sizeof(T));
        if (!at)
            return 0;
        if constexpr (sizeof(T) == 1)
            return at[0];
        else if constexpr (sizeof(T) == 2)
            return ReadShortData(at);
        else
            return ReadIntData(at);
    }
    unsigned char ReadMask(unsigned char tag);
};

} // namespace qlr
