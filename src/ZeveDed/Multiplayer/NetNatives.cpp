#include "ZeveDed/Multiplayer/NetNatives.h"

#include "ZeveDed/Multiplayer/CVHNetServer.h"
#include "ZeveDed/Session/CGame.h"
#include "core/qlr_logseam.h"
#include "net/qlr_packetserializeoutputadapter.h"
#include "script/qlr_scriptmodule.h"

namespace {

void SendCommand(unsigned id, const char* procedure, const char* name, const char* text)
{
    auto* game = dynamic_cast<CGame*>(GetGame());
    if (!game)
        return;
    if (auto* server = dynamic_cast<CVHNetServer*>(game->GetNetHost())) {
        // The call goes to one slot alone; a name two clients chose
        // reaches neither.
        const int index = server->FindOnlyClientByName(name);
        if (index == CVHNetServer::NameHeldTwice)
            qlr::LogSeamF(2, "!!! %s: more than one client is called '%s'; nothing sent", procedure,
                          gameprotocol::LoggableText(name).c_str());
        else if (index >= 0)
            server->CallClient(unsigned(index), id,
                               [text](qlr::PacketSerializeOutputAdapter& w) { w.WriteString(qlr::CStr(text)); });
    }
    if (qlr::NetHost* client = game->GetNetClient()) {
        if (qlr::PacketSerializeOutputAdapter* writer = client->RPCall(procedure, qlr::NetHost::ALL_PEERS)) {
            writer->WriteString(qlr::CStr(name));
            writer->WriteString(qlr::CStr(text));
        }
    }
}

} // namespace

namespace netnatives {

void NetMessage(const char* name, const char* text)
{
    SendCommand(gameprotocol::EGAMERPC_MESSAGE, gameprotocol::MessageProcedure, name, text);
}

void NetKill(const char* name, const char* text)
{
    SendCommand(gameprotocol::EGAMERPC_KICK, gameprotocol::KickProcedure, name, text);
}

void Link(qlr::ScriptModule* module)
{
    if (!module)
        return;
    module->LinkFunction(gameprotocol::MessageProcedure, &NetMessage);
    module->LinkFunction(gameprotocol::KickProcedure, &NetKill);
}

} // namespace netnatives
