// A replicated object: the interface through which the server asks an object
// for its creation and update data and the client hands the data back to its
// copy. The game's entities derive from it beside the engine's entity class.
#pragma once
#include "qlr_api.h"

namespace qlr {

class PacketSerializeInputAdapter;
class PacketSerializeOutputAdapter;

class QLR_API NetObject {
public:
    NetObject() = default;
    NetObject(const NetObject&) {}
    NetObject& operator=(const NetObject&) { return *this; }
    virtual ~NetObject() = default;

    // This object's entry of an object update message.
    virtual bool OnMessage(uint peer, unsigned short id, PacketSerializeInputAdapter* reader);
    // A remote procedure call addressed to this object.
    virtual bool OnRPC(uint peer, uint procedure, PacketSerializeInputAdapter* reader);
    virtual void OnDestroy(unsigned short id, PacketSerializeOutputAdapter* writer);
    // The client's notice that the server destroyed the object.
    virtual bool OnDestroy(unsigned short id, PacketSerializeInputAdapter* reader);
    // The object's state into an object update message (server).
    virtual void OnUpdate(unsigned short id, PacketSerializeOutputAdapter* writer);
    // The creation payload, read on the client and written on the server.
    virtual bool OnCreate(unsigned short id, PacketSerializeInputAdapter* reader);
    virtual void OnCreate(unsigned short id, PacketSerializeOutputAdapter* writer);
    // Whether the server takes update messages and procedure calls for this
    // object from a client (the peer index): only the peers the object lets
    // steer it. Denies every peer unless the game says otherwise.
    virtual bool AcceptFrom(uint peer) const;
};

} // namespace qlr
