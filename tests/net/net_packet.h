// An ENet packet owned by a test: made with enet_packet_create and destroyed
// with the fixture.
#pragma once
#include <enet/enet.h>

#include <cstring>
#include <vector>

class NetTestPacket {
public:
    explicit NetTestPacket(size_t size, unsigned flags = 0) : m_pPacket(enet_packet_create(nullptr, size, flags))
    {
        if (m_pPacket && size)
            std::memset(m_pPacket->data, 0xCD, size);
    }
    explicit NetTestPacket(const std::vector<unsigned char>& bytes, unsigned flags = 0)
        : m_pPacket(enet_packet_create(bytes.empty() ? nullptr : bytes.data(), bytes.size(), flags))
    {
    }
    ~NetTestPacket() { enet_packet_destroy(m_pPacket); }
    NetTestPacket(const NetTestPacket&) = delete;
    NetTestPacket& operator=(const NetTestPacket&) = delete;

    ENetPacket* get() const { return m_pPacket; }
    std::vector<unsigned char> Bytes(size_t count) const
    {
        return std::vector<unsigned char>(m_pPacket->data, m_pPacket->data + count);
    }

private:
    ENetPacket* m_pPacket;
};
