// The common part of the packet writer and reader: the ENet packet whose data
// they walk, the host that made them and the running byte position.
#pragma once
#include <enet/enet.h>

#include "common/qlr_memoryallocator.h"
#include "qlr_api.h"

namespace qlr {

class NetHost;

// The entry tags: the first byte of most entries names their kind.
enum PacketEntryTag : unsigned char {
    PACKET_TAG_BOOL = 1,
    PACKET_TAG_BYTE = 2,
    PACKET_TAG_UBYTE = 3,
    PACKET_TAG_INT16 = 4,
    PACKET_TAG_UINT16 = 5,
    PACKET_TAG_INT32 = 6,
    PACKET_TAG_UINT32 = 7,
    PACKET_TAG_FLOAT = 8,
    PACKET_TAG_STRING = 9,
    PACKET_TAG_VECTOR3 = 10,
    PACKET_TAG_VECTOR4 = 11,
    PACKET_TAG_MATRIX43 = 12,
    PACKET_TAG_MATRIX44 = 13,
    PACKET_TAG_MATRIX43QV = 14,
    PACKET_TAG_AAB = 15,
    PACKET_TAG_OBJECTID = 16,
};

class QLR_API PacketSerializeAdapter {
public:
    QLR_SMALLBLOCK_OPERATORS

    PacketSerializeAdapter() = default;
    PacketSerializeAdapter(ENetPacket* packet, NetHost* host)
        : m_pPacket(packet), m_pHost(host),
          m_iLength(packet && packet->data ? static_cast<uint>(packet->dataLength) : 0)
    {
    }
    PacketSerializeAdapter(const PacketSerializeAdapter&) = default;
    PacketSerializeAdapter& operator=(const PacketSerializeAdapter&) = default;

    void SetPosition(uint position) { m_iPosition = position; }
    // The bytes written (or read) so far.
    uint GetLength() const { return m_iPosition; }
    // The packet's data length when the adapter was made: the writer's limit
    // and the reader's end (0 for a packet without a data buffer).
    uint GetLimit() const { return m_iLength; }
    ENetPacket* GetPacket() const { return m_pPacket; }
    NetHost* GetHost() const { return m_pHost; }

    // Set by a write that would pass the limit, or by a read past the end or
    // of a different entry than the one that stands there; it stays until
    // cleared. Nothing is written or read while it is set.
    bool HasError() const { return m_bError; }
    void ClearError() { m_bError = false; }

protected:
    ENetPacket* m_pPacket = nullptr;
    NetHost* m_pHost = nullptr;
    uint m_iPosition = 0;
    uint m_iLength = 0;
    bool m_bError = false;
};

} // namespace qlr
