// Hands arbitrary bytes, as one received ENet packet, to a server and to a
// client (no sockets). Neither may read past the packet's data; the
// client's creations before a failing message stay applied.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "net/qlr_netclient.h"
#include "net/qlr_netserver.h"
#include "net/qlr_network.h"

using namespace qlr;

namespace {

class FuzzObject : public NetObject {
public:
    bool OnMessage(uint, unsigned short, PacketSerializeInputAdapter* r) override
    {
        r->ReadInt32();
        r->ReadVector3();
        r->ReadMatrix43AsQuaternionVector(m_Translation);
        return true;
    }
    bool OnRPC(uint, uint procedure, PacketSerializeInputAdapter* r) override
    {
        String text;
        r->ReadString(text);
        r->ReadMatrix44();
        return procedure != 3;
    }
    bool OnCreate(unsigned short, PacketSerializeInputAdapter* r) override
    {
        r->ReadAAB();
        return r->ReadBool();
    }
    bool AcceptFrom(uint) const override { return true; }

private:
    Vector3 m_Translation;
};

class FuzzNetwork : public Network {
public:
    std::vector<std::unique_ptr<FuzzObject>> made;
    void* CreateInstance(uint classId) override
    {
        if (classId > 4)
            return nullptr;
        made.push_back(std::make_unique<FuzzObject>());
        return static_cast<NetObject*>(made.back().get());
    }
};

class FuzzServer : public NetServer {
    bool OnCustomMessage(uint, unsigned char, PacketSerializeInputAdapter* r) override
    {
        r->ReadUInt16();
        return true;
    }
};

class FuzzClient : public NetClient {
    bool OnCustomMessage(unsigned char, PacketSerializeInputAdapter* r) override
    {
        r->ReadFloat();
        return true;
    }
};

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    // The server's table does not change with what it receives: one serves
    // every input. The client's does: a new one each time.
    static FuzzObject objects[3];
    static FuzzServer* server = [] {
        FuzzServer* s = new FuzzServer;
        for (FuzzObject& o : objects)
            s->CreateNetObject(&o, 1);
        return s;
    }();
    FuzzNetwork network;
    FuzzClient* client = new FuzzClient;
    Network::AttachHost(client, nullptr, &network);

    ENetEvent event = {};
    for (NetHost* host : {static_cast<NetHost*>(server), static_cast<NetHost*>(client)}) {
        // A buffer of exactly the input's size: the sanitizer sees any read past it.
        ENetPacket* packet = enet_packet_create(size ? data : nullptr, size, ENET_PACKET_FLAG_RELIABLE);
        Check(packet != nullptr);
        PacketSerializeInputAdapter reader(packet, host);
        host->OnReceive(&reader, event);
        Check(reader.GetLength() <= size);
        enet_packet_destroy(packet);
    }
    Check(client->GetStats().objectsCreated <= network.made.size());
    for (uint id = 0; id < NetHost::MAX_NET_OBJECTS; ++id) {
        if (NetObject* object = client->GetNetObject(static_cast<unsigned short>(id))) {
            bool known = false;
            for (auto& made : network.made)
                known = known || made.get() == object;
            Check(known);
        }
    }
    delete client;
    return 0;
}
