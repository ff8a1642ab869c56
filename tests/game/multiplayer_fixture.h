// The multiplayer tests' hosts: a server whose world the test names and
// which keeps every packet it ends, a client whose world loads when the test
// says and which keeps the calls it receives, a network module that makes
// these, and byte helpers for the messages a test writes itself.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "ZeveDed/Multiplayer/CVHNetClient.h"
#include "ZeveDed/Multiplayer/CVHNetServer.h"
#include "ZeveDed/Multiplayer/CVHNetwork.h"
#include "ZeveDed/Session/CGame.h"
#include "net/net_packet.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"
#include "support/log_capture.h"

namespace mp_test {

struct SentPacket {
    uint64_t mask;
    std::vector<unsigned char> bytes;
};

class TestServer : public CVHNetServer {
public:
    using CVHNetServer::CVHNetServer;
    std::string world = "worlds/Arena.ent";
    bool hasWorld = true;
    float time = 1500.0f;
    std::vector<SentPacket> sent;

    void EndPacket() override
    {
        if (StackEntry* top = GetTop(); top && top->writer->GetLength())
            sent.push_back({top->mask, std::vector<unsigned char>(top->packet->data,
                                                                  top->packet->data + top->writer->GetLength())});
        CVHNetServer::EndPacket();
    }
    // The packets whose first message is of that type.
    std::vector<SentPacket> OfType(unsigned char type) const
    {
        std::vector<SentPacket> found;
        for (const SentPacket& p : sent)
            if (p.bytes.size() >= 2 && p.bytes[0] == qlr::PACKET_TAG_UBYTE && p.bytes[1] == type)
                found.push_back(p);
        return found;
    }

protected:
    const char* CurrentWorldName() const override { return hasWorld ? world.c_str() : nullptr; }
    bool CurrentWorldTime(float& t) const override
    {
        t = time;
        return hasWorld;
    }
};

class TestClient : public CVHNetClient {
public:
    using CVHNetClient::CVHNetClient;
    bool worldLoaded = false;
    std::vector<SentPacket> sent;

    void EndPacket() override
    {
        if (StackEntry* top = GetTop(); top && top->writer->GetLength())
            sent.push_back({top->mask, std::vector<unsigned char>(top->packet->data,
                                                                  top->packet->data + top->writer->GetLength())});
        CVHNetClient::EndPacket();
    }
    // (procedure, first byte argument or -1)
    std::vector<std::pair<unsigned, int>> calls;

    bool OnRPC(qlr::uint peer, qlr::uint procedure, qlr::PacketSerializeInputAdapter* reader) override
    {
        int value = -1;
        if (procedure == gameprotocol::EGAMERPC_SYNC) {
            // Peek at the byte; the client reads it again.
            const qlr::uint at = reader->GetLength();
            value = reader->ReadUByte();
            reader->SetPosition(at);
        }
        calls.emplace_back(procedure, value);
        return CVHNetClient::OnRPC(peer, procedure, reader);
    }
    // The calls queued for the next update, as bytes.
    std::vector<unsigned char> CallBytes() const
    {
        return std::vector<unsigned char>(m_pCallBuffer->data, m_pCallBuffer->data + m_pCallWriter->GetLength());
    }
    std::vector<int> SyncValues() const
    {
        std::vector<int> values;
        for (const auto& call : calls)
            if (call.first == gameprotocol::EGAMERPC_SYNC)
                values.push_back(call.second);
        return values;
    }

protected:
    bool IsWorldLoaded() const override { return worldLoaded; }
};

// A network module that makes the test's server.
class TestNetwork : public CVHNetwork {
public:
    TestServer* server = nullptr;
    qlr::NetHost* StartServer(const char* playerName, int port) override
    {
        auto* made = new TestServer(playerName);
        if (!made->Create(this, port)) {
            EndHost(made);
            return nullptr;
        }
        server = made;
        return made;
    }
    TestClient* client = nullptr;
    qlr::NetHost* StartClient(const char* playerName, int port) override
    {
        auto* made = new TestClient(playerName);
        if (!made->Create(this, port)) {
            EndHost(made);
            return nullptr;
        }
        client = made;
        return made;
    }
};

// A session of three players (neutral, "Me", "Enemy") as the game object
// the hosts reach, with the test's network module.
class ThreePlayerSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetGame(&game);
        game.AddPlayer("Neutral", 0u, 0u, 0u);
        game.AddPlayer("Me", 0u, 0u, 0u);
        game.AddPlayer("Enemy", 0u, 0u, 0u);
        SetGameNetwork(&network);
    }
    void TearDown() override
    {
        SetGameNetwork(nullptr);
        SetGame(nullptr);
    }

    CGame game;
    TestNetwork network;
};

// Bytes a test writes with the packet writer.
template <class Write> std::vector<unsigned char> Bytes(Write write)
{
    NetTestPacket packet(4096);
    qlr::PacketSerializeOutputAdapter writer(packet.get(), nullptr);
    write(writer);
    return packet.Bytes(writer.GetLength());
}

// A reader over a copy of the bytes for the duration of the call.
template <class Read> auto ReadFrom(const std::vector<unsigned char>& bytes, Read read)
{
    NetTestPacket packet(bytes);
    qlr::PacketSerializeInputAdapter reader(packet.get(), nullptr);
    return read(reader);
}

// How many lines of the capture are the text (their level aside), and whether any.
inline int CountMessages(const LogCapture& log, const std::string& text)
{
    int count = 0;
    for (const std::string& line : log.lines)
        if (line.substr(line.find(' ') + 1) == text)
            ++count;
    return count;
}
inline bool HasMessage(const LogCapture& log, const std::string& text)
{
    return CountMessages(log, text) > 0;
}

// Pumps until done or five seconds pass.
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

} // namespace mp_test
