// A network session played to its end by two programs: armed by the start
// parameter "netframes" (a frame count) on a server and on a client. The
// server waits for its world, tells its port, and greets the client once it
// has joined and synchronised; the client plays its frames and answers;
// the server plays out its own frames and ends, and the game it leaves says
// goodbye to the client, which then ends too. Each step
// is logged once, as it happens. The greetings are the game script's
// "NetRunGreet" (peer name, text), which sends them with the console's
// "net_msg".
// With a match ("match") the server plays until the match ends; a client
// that leaves is logged and the next one that joins is greeted again. A
// client given "netleave" leaves on its own once it has played its frames
// and greeted the server.
#pragma once

#include <string>

class CVHNetClient;
class CVHNetServer;

class NetRun {
public:
    static constexpr const char* Param = "netframes";
    static constexpr const char* LeaveParam = "netleave";

    explicit NetRun(unsigned frames, bool match = false, bool leave = false)
        : m_frames(frames), m_match(match), m_leave(leave)
    {
    }

    // One frame after the host's service pass.
    void StepServer(CVHNetServer& server, bool synchronising);
    void StepClient(CVHNetClient& client, bool synchronising);
    // The server said goodbye to that many clients as it shut down.
    void OnServerShutdown(int goodbyes);

    unsigned GetFramesPlayed() const { return m_played; }
    // A client has joined the server and synchronised.
    bool HasHadClient() const { return m_hadClient; }
    // The run is over: the program leaves the game at its next frame.
    bool IsEnding() const { return m_ending; }

private:
    void Greet(const std::string& peer, const char* text);
    void End();

    unsigned m_frames;
    bool m_match;
    bool m_leave;
    unsigned m_played = 0;
    bool m_announced = false;
    int m_peer = -1;
    std::string m_peerName;
    bool m_joined = false;
    bool m_hadClient = false;
    bool m_greeted = false;
    int m_messagesSeen = 0;
    bool m_ending = false;
};
