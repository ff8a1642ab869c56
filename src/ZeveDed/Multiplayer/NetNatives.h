// The console's network commands for the scripts: "net_msg" (a message)
// and "net_kill" (a kick request), each with a player name and a text. On a
// server they go to the slot of the ready client of that name alone, and to
// none when two ready clients chose that name (said in the log); on a
// client they go to the server with the name and the text.
#pragma once

namespace qlr {
class ScriptModule;
} // namespace qlr

namespace netnatives {

void NetMessage(const char* name, const char* text);
void NetKill(const char* name, const char* text);
void Link(qlr::ScriptModule* module);

} // namespace netnatives
