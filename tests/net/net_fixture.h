// Servers, clients, a network module and replicated objects for the tests:
// the objects carry a value and a position, record what reaches them and let
// one peer (their owner) steer them.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/qlr_staticbuffer.h"
#include "core/qlr_timer.h"
#include "net/qlr_netclient.h"
#include "net/qlr_netserver.h"
#include "net/qlr_network.h"

constexpr unsigned short kTestObjectClass = 7;

class TestObject : public qlr::NetObject {
public:
    int value = 0;
    qlr::Vector3 position{0.0f, 0.0f, 0.0f};
    qlr::uint owner = 0xFFFFFFFEu; // the peer that may steer it (server side)
    int payloadBytes = -1;         // a fixed-size update payload when >= 0
    int messages = 0, destroys = 0, creates = 0;
    std::vector<std::pair<qlr::uint, int>> calls; // (peer, argument)

    bool OnMessage(qlr::uint, unsigned short, qlr::PacketSerializeInputAdapter* r) override
    {
        ++messages;
        if (payloadBytes >= 0) {
            std::vector<unsigned char> bytes(static_cast<size_t>(payloadBytes));
            r->ReadData(bytes.data(), static_cast<qlr::uint>(bytes.size()));
            return true;
        }
        value = r->ReadInt32();
        position = r->ReadVector3();
        return true;
    }
    void OnUpdate(unsigned short, qlr::PacketSerializeOutputAdapter* w) override
    {
        if (payloadBytes >= 0) {
            std::vector<unsigned char> bytes(static_cast<size_t>(payloadBytes), 0x5A);
            w->WriteData(bytes.data(), static_cast<qlr::uint>(bytes.size()));
            return;
        }
        w->WriteInt32(value);
        w->WriteVector3(position);
    }
    bool OnRPC(qlr::uint peer, qlr::uint, qlr::PacketSerializeInputAdapter* r) override
    {
        calls.emplace_back(peer, r->ReadInt32());
        return true;
    }
    void OnCreate(unsigned short, qlr::PacketSerializeOutputAdapter* w) override { w->WriteInt32(value); }
    bool OnCreate(unsigned short, qlr::PacketSerializeInputAdapter* r) override
    {
        ++creates;
        value = r->ReadInt32();
        return true;
    }
    bool OnDestroy(unsigned short, qlr::PacketSerializeInputAdapter*) override
    {
        ++destroys;
        return true;
    }
    bool AcceptFrom(qlr::uint peer) const override { return peer == owner; }
};

// The game's module: makes the client's copies and keeps them.
class TestNetwork : public qlr::Network {
public:
    std::vector<std::unique_ptr<TestObject>> made;
    void* CreateInstance(qlr::uint classId) override
    {
        if (classId != kTestObjectClass)
            return nullptr;
        made.push_back(std::make_unique<TestObject>());
        return static_cast<qlr::NetObject*>(made.back().get());
    }
};

struct ReceivedCall {
    qlr::uint peer, procedure;
    int argument;
};

// The update clock steps only when the test says so.
class TestServer : public qlr::NetServer {
public:
    qlr::uint64 clock = 0;
    int frameBytes = 0; // game bytes written into each frame packet
    std::vector<ReceivedCall> calls;
    std::vector<std::pair<qlr::uint, unsigned char>> custom;
    std::vector<std::vector<unsigned char>> sent; // every packet ended with content
    // Unreliable packets are lost on the way: written, then never sent.
    bool loseUnreliable = false;

    void StepClock(double ms)
    {
        clock += static_cast<qlr::uint64>(ms * static_cast<double>(qlr::Timer::GetFrequency()) / 1000.0);
    }
    void EndPacket() override
    {
        if (StackEntry* top = GetTop(); top && top->writer->GetLength()) {
            if (loseUnreliable && !(top->packet->flags & ENET_PACKET_FLAG_RELIABLE))
                top->writer->SetPosition(0);
            else
                sent.emplace_back(top->packet->data, top->packet->data + top->writer->GetLength());
        }
        qlr::NetServer::EndPacket();
    }
    void OnUnreliableFramePacket() override
    {
        if (frameBytes < 2)
            return;
        qlr::PacketSerializeOutputAdapter* w = BeginMessage(100);
        std::vector<unsigned char> bytes(static_cast<size_t>(frameBytes - 2), 0);
        w->WriteData(bytes.data(), static_cast<qlr::uint>(bytes.size()));
    }
    bool OnRPC(qlr::uint peer, qlr::uint procedure, qlr::PacketSerializeInputAdapter* r) override
    {
        calls.push_back({peer, procedure, r->ReadInt32()});
        return true;
    }
    bool OnCustomMessage(qlr::uint peer, unsigned char type, qlr::PacketSerializeInputAdapter* r) override
    {
        custom.emplace_back(peer, type);
        r->ReadUByte();
        return true;
    }
    using qlr::NetServer::CreateNetObjects;
    using qlr::NetServer::SendAllUpdates;
    using qlr::NetServer::SendRPC;

protected:
    qlr::uint64 GetClockTicks() const override { return clock; }
};

class TestClient : public qlr::NetClient {
public:
    std::vector<ReceivedCall> calls;
    std::vector<unsigned char> customTypes;
    // An object update message to send with the next frame packet.
    unsigned short steerId = 0xFFFF;
    int steerValue = 0;

    void OnUnreliableFramePacket() override
    {
        if (steerId == 0xFFFF)
            return;
        qlr::PacketSerializeOutputAdapter* w = BeginMessage(qlr::NETMSG_OBJECT_UPDATES);
        w->WriteUInt16(1);
        w->WriteObjectID(steerId);
        w->WriteInt32(steerValue);
        w->WriteVector3(qlr::Vector3(0.0f, 0.0f, 0.0f));
        steerId = 0xFFFF;
    }
    bool OnRPC(qlr::uint peer, qlr::uint procedure, qlr::PacketSerializeInputAdapter* r) override
    {
        calls.push_back({peer, procedure, r->ReadInt32()});
        return true;
    }
    bool OnCustomMessage(unsigned char type, qlr::PacketSerializeInputAdapter* r) override
    {
        customTypes.push_back(type);
        r->ReadUByte();
        return true;
    }
    using qlr::NetClient::ProcessRPCMessage;
};

// A string pool for the procedure names while a test runs.
class NetPoolScope {
public:
    NetPoolScope()
    {
        m_pSaved = qlr::g_pStatic;
        if (!m_pSaved) {
            m_pPool = qlr::CreateStaticBuffer(65536, 0);
            qlr::g_pStatic = m_pPool;
        }
    }
    ~NetPoolScope()
    {
        if (m_pPool) {
            qlr::g_pStatic = m_pSaved;
            delete m_pPool;
        }
    }
    NetPoolScope(const NetPoolScope&) = delete;
    NetPoolScope& operator=(const NetPoolScope&) = delete;

private:
    qlr::StaticBuffer* m_pSaved = nullptr;
    qlr::StaticBuffer* m_pPool = nullptr;
};

// A new server of the module on 127.0.0.1, at a port of the system's
// choosing (ENet writes it back into the host's address): null on failure.
inline TestServer* OpenLoopbackServer(qlr::Network& network)
{
    ENetAddress address = {};
    if (!network.Initialize() || qlr::Network::AddressSetHost(&address, "127.0.0.1") != 0)
        return nullptr;
    address.port = 0;
    auto* server = new TestServer;
    if (!network.CreateServer(server, address, 4, 0, 0)) {
        delete server;
        return nullptr;
    }
    return server;
}

// Pumps until the condition holds or five seconds pass; answers the condition.
template <class Pump, class Done> bool PumpUntil(Pump pump, Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        pump();
    }
    return true;
}
