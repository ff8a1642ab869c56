#include "net/qlr_netobject.h"

namespace qlr {

bool NetObject::OnMessage(uint, unsigned short, PacketSerializeInputAdapter*) { return true; }
bool NetObject::OnRPC(uint, uint, PacketSerializeInputAdapter*) { return true; }
void NetObject::OnDestroy(unsigned short, PacketSerializeOutputAdapter*) {}
bool NetObject::OnDestroy(unsigned short, PacketSerializeInputAdapter*) { return true; }
void NetObject::OnUpdate(unsigned short, PacketSerializeOutputAdapter*) {}
bool NetObject::OnCreate(unsigned short, PacketSerializeInputAdapter*) { return true; }
void NetObject::OnCreate(unsigned short, PacketSerializeOutputAdapter*) {}
bool NetObject::AcceptFrom(uint) const { return false; }

} // namespace qlr
