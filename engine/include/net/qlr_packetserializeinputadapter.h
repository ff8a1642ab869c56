// Reads the entries of a PacketSerializeOutputAdapter back in the order they
// were written. Every read checks the entry's tag and that the entry lies
// within the packet's data; a failed read answers zero values and marks the
// reader failed (HasError), and every later read fails too.
#pragma once
#include "common/qlr_strings.h"
#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"
#include "net/qlr_packetserializeadapter.h"

namespace qlr {

class QLR_API PacketSerializeInputAdapter : public PacketSerializeAdapter {
public:
    PacketSerializeInputAdapter() = default;
    PacketSerializeInputAdapter(ENetPacket* packet, NetHost* host) : PacketSerializeAdapter(packet, host) {}

    short ReadInt16();
    unsigned short ReadUInt16();
    int ReadInt32();
    unsigned int ReadUInt32();
    float ReadFloat();
    char ReadByte();
    unsigned char ReadUByte();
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
    const unsigned char* GetData(uint count);
    // Takes the tag byte, failing when it is not `tag`.
    bool Expect(unsigned char tag);
    static unsigned short ReadShortData(const unsigned char* at);
    static unsigned int ReadIntData(const unsigned char* at);
    static float ReadFloatData(const unsigned char* at);

private:
    bool ReadTagged(unsigned char tag, void* value, uint size);
    unsigned char ReadMask(unsigned char tag);
};

} // namespace qlr
