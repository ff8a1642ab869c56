// The debugger link against a fake debugger on 127.0.0.1 (an ephemeral
// port): the hello after a connection that succeeds on the third attempt,
// module descriptions once per module, call-stack and watch records with
// their cut texts, breakpoints, the commands that end a session, skipped and
// malformed commands, a dropped connection; the link off by default; breaks
// started by the interpreter at a marker and at the next line of a step.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <functional>
#include <thread>

#include "code_fixture.h"
#include "plat_socket.h"
#include "support/fs_fixture.h"
#include "support/temp_folder.h"

using namespace qlr;
using namespace qlr_test;

namespace {

// The protected entry points, reached through member pointers.
struct DebugAccess : ScriptContext {
    using ScriptContext::ChangeVar;
    using ScriptContext::StartDebugger;
};

struct Packet {
    uint type;
    std::vector<uchar> payload;
};

uint BE(const uchar* p)
{
    uint v;
    std::memcpy(&v, p, 4);
    return ntohl(v);
}
uint LE(const uchar* p)
{
    uint v;
    std::memcpy(&v, p, 4);
    return v;
}
void PutBE(std::vector<uchar>& out, uint v)
{
    v = htonl(v);
    const auto* p = reinterpret_cast<const uchar*>(&v);
    out.insert(out.end(), p, p + 4);
}
// A command: header and payload; the header may state another length.
std::vector<uchar> Command(uint type, const std::vector<uchar>& payload = {}, bool stated = false, uint length = 0)
{
    std::vector<uchar> out;
    PutBE(out, type);
    PutBE(out, stated ? length : static_cast<uint>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// A fake debugger: listens on 127.0.0.1 (an ephemeral port), accepts one
// connection and records every message. After each watch message (the end
// of a break's report) it sends the next reply of its queue, or "go on"
// (15) when the queue is empty; a null reply closes the connection. Every
// wait is bounded by a safety timeout.
class FakeDebugger {
public:
    explicit FakeDebugger(bool listenNow = true)
    {
        m_iListen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_iListen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t size = sizeof address;
        getsockname(m_iListen, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
        if (listenNow)
            Listen();
    }
    ~FakeDebugger()
    {
        if (m_Worker.joinable())
            m_Worker.join();
        close(m_iListen);
        if (m_iPeer >= 0)
            close(m_iPeer);
    }
    void Listen()
    {
        listen(m_iListen, 1);
        m_Worker = std::thread([this] { Serve(); });
    }
    void Reply(std::vector<uchar> bytes) { m_Replies.push_back(std::move(bytes)); }
    void Hangup() { m_Replies.push_back({}); }
    // Waits for the worker (it ends when the engine closes the link, or
    // after a hang-up).
    void Join()
    {
        if (m_Worker.joinable())
            m_Worker.join();
    }
    std::vector<Packet> Of(uint type) const
    {
        std::vector<Packet> found;
        for (const Packet& m : messages)
            if (m.type == type)
                found.push_back(m);
        return found;
    }

    int port = 0;
    std::vector<Packet> messages;
    bool accepted = false;

private:
    bool Read(void* data, size_t size)
    {
        auto* p = static_cast<char*>(data);
        while (size) {
            pollfd fd{m_iPeer, POLLIN, 0};
            if (poll(&fd, 1, 10000) <= 0)
                return false;
            const ssize_t got = recv(m_iPeer, p, size, 0);
            if (got <= 0)
                return false;
            p += got;
            size -= static_cast<size_t>(got);
        }
        return true;
    }
    uint ReadBE()
    {
        uchar b[4] = {};
        Read(b, 4);
        return BE(b);
    }
    // The engine's side sees the connection end whenever the fake stops.
    void Serve()
    {
        ServeConnection();
        if (m_iPeer >= 0) {
            shutdown(m_iPeer, SHUT_RDWR);
            close(m_iPeer);
            m_iPeer = -1;
        }
    }
    void ServeConnection()
    {
        pollfd fd{m_iListen, POLLIN, 0};
        if (poll(&fd, 1, 10000) <= 0)
            return;
        m_iPeer = accept(m_iListen, nullptr, nullptr);
        if (m_iPeer < 0)
            return;
        accepted = true;
        for (;;) {
            uchar header[8];
            if (!Read(header, 8))
                return;
            Packet m{BE(header), {}};
            uint length = BE(header + 4);
            if (m.type == DebuggerLink::MSG_MODULE) {
                // The description carries no length: read it by its counts.
                std::vector<uchar> counts(16);
                Read(counts.data(), 16);
                m.payload = counts;
                const uint files = BE(&counts[4]), lines = BE(&counts[8]), marked = BE(&counts[12]);
                for (uint i = 0; i < files; ++i) {
                    const uint n = ReadBE();
                    PutBE(m.payload, n);
                    std::vector<uchar> name(n);
                    Read(name.data(), n);
                    m.payload.insert(m.payload.end(), name.begin(), name.end());
                }
                length = 8 * lines + 4 * marked;
            }
            std::vector<uchar> rest(length);
            if (length && !Read(rest.data(), length))
                return;
            m.payload.insert(m.payload.end(), rest.begin(), rest.end());
            messages.push_back(m);
            if (m.type == DebuggerLink::MSG_CLOSE)
                return;
            if (m.type != DebuggerLink::MSG_WATCHES)
                continue;
            std::vector<uchar> reply = Command(DebuggerLink::CMD_GO);
            if (!m_Replies.empty()) {
                reply = m_Replies.front();
                m_Replies.pop_front();
            }
            if (reply.empty()) {
                close(m_iPeer);
                m_iPeer = -1;
                return;
            }
            send(m_iPeer, reply.data(), reply.size(), MSG_NOSIGNAL);
        }
    }

    int m_iListen = -1;
    int m_iPeer = -1;
    std::thread m_Worker;
    std::deque<std::vector<uchar>> m_Replies;
};

class DebuggerLinkTest : public CodeTest {
protected:
    void TearDown() override
    {
        plat::SetConnectHook(nullptr, nullptr);
        context->RemoveDebugger();
        ScriptContext::m_DebugMode = DM_NONE;
        ScriptContext::m_pDebugThread = nullptr;
        CodeTest::TearDown();
    }
    void Enable(int port)
    {
        DebuggerSettings settings;
        settings.enabled = true;
        std::strcpy(settings.host, "127.0.0.1");
        settings.port = port;
        context->SetDebuggerSettings(settings);
    }
    int Start(const Funct* function, uint value = 0)
    {
        return (context->*(&DebugAccess::StartDebugger))(function, nullptr, value);
    }
    static void CountAttempts(const char*, int, void* user) { ++*static_cast<int*>(user); }
};

TEST_F(DebuggerLinkTest, OffByDefaultTouchesNoNetwork)
{
    int attempts = 0;
    plat::SetConnectHook(&DebuggerLinkTest::CountAttempts, &attempts);
    ASSERT_TRUE(Build("void main()\n{\n    debug;\n}\n"));
    EXPECT_EQ(Start(Function("main")), 0);
    context->InitDebugger("127.0.0.1", 1000);
    EXPECT_TRUE(Run());
    EXPECT_EQ(attempts, 0);
    EXPECT_EQ(context->GetDebuggerLink(), nullptr);
    EXPECT_FALSE(context->IsDebuggerConnected());
}

TEST_F(DebuggerLinkTest, RefusesAHostThatIsNotLocal)
{
    int attempts = 0;
    plat::SetConnectHook(&DebuggerLinkTest::CountAttempts, &attempts);
    Enable(1000);
    context->InitDebugger("192.0.2.1", 1000);
    EXPECT_EQ(attempts, 0);
    EXPECT_EQ(context->GetDebuggerLink(), nullptr);
}

// The first two attempts find the port closed; the third finds it open.
TEST_F(DebuggerLinkTest, HelloAfterTheThirdAttempt)
{
    FakeDebugger server(false);
    struct Steer {
        int attempts = 0;
        FakeDebugger* server;
    } steer{0, &server};
    plat::SetConnectHook(
        [](const char*, int, void* user) {
            auto* s = static_cast<Steer*>(user);
            if (++s->attempts == 3)
                s->server->Listen();
        },
        &steer);
    Enable(server.port);
    context->InitDebugger("127.0.0.1", server.port);
    EXPECT_EQ(steer.attempts, 3);
    ASSERT_TRUE(context->IsDebuggerConnected());
    context->RemoveDebugger();
    server.Join();
    ASSERT_EQ(server.messages.size(), 2u);
    EXPECT_EQ(server.messages[0].type, 1u);
    ASSERT_EQ(server.messages[0].payload.size(), 4u);
    EXPECT_EQ(LE(server.messages[0].payload.data()), static_cast<uint>(getpid()));
    EXPECT_EQ(server.messages[1].type, 2u);
    EXPECT_TRUE(server.messages[1].payload.empty());
}

TEST_F(DebuggerLinkTest, FiveFailedAttemptsLeaveTheLinkUnconnected)
{
    FakeDebugger server(false);
    int attempts = 0;
    plat::SetConnectHook(&DebuggerLinkTest::CountAttempts, &attempts);
    Enable(server.port);
    context->InitDebugger("127.0.0.1", server.port);
    EXPECT_EQ(attempts, 5);
    EXPECT_FALSE(context->IsDebuggerConnected());
    ASSERT_TRUE(Build("void main()\n{\n    debug;\n}\n"));
    EXPECT_EQ(Start(Function("main")), 0);
    EXPECT_EQ(attempts, 5); // no attempt again
}

// One break reported from a method of a class with a long name: the module
// described once, the call stack and the watch records with their sizes and
// cut texts.
TEST_F(DebuggerLinkTest, BreakReportsModuleStackAndWatches)
{
    const std::string longClass = "ShipyardHarbourMasterOfTheNorthernIsles"; // 39
    const std::string name = longClass + "X";                               // 40
    const std::string text(200, 'w');
    ASSERT_TRUE(Build("class " + name + "\n{\n    int hull;\n    void Go(int p)\n    {\n        int q;\n" +
                      "        string s;\n        s = \"" + text + "\";\n        q = p + 1;\n        debug;\n" +
                      "        q = q + 1;\n        debug;\n    }\n}\n"))
        << (log.lines.empty() ? "" : log.lines[0]);
    FakeDebugger server;
    Enable(server.port);
    context->InitDebugger("127.0.0.1", server.port);
    ASSERT_TRUE(context->IsDebuggerConnected());
    Instance* ship = module->New(name.c_str(), true, nullptr);
    ASSERT_NE(ship, nullptr);
    ship->CallMethod("Go", 7);
    context->RemoveDebugger();
    server.Join();

    const std::vector<Packet> modules = server.Of(4);
    ASSERT_EQ(modules.size(), 1u);
    EXPECT_EQ(BE(modules[0].payload.data()), module->GetModuleID());
    const DebugInfo* info = module->GetDebugInfo();
    EXPECT_EQ(BE(&modules[0].payload[4]), info->GetNumFiles());
    EXPECT_EQ(BE(&modules[0].payload[8]), info->GetNumLines());
    EXPECT_EQ(BE(&modules[0].payload[12]), 2u); // both markers
    const std::vector<Packet> stacks = server.Of(6);
    ASSERT_EQ(stacks.size(), 2u);
    for (const Packet& m : stacks) {
        ASSERT_EQ(m.payload.size(), 16u + 64u);
        EXPECT_EQ(LE(&m.payload[0]), module->GetModuleID());
        EXPECT_EQ(LE(&m.payload[8]), 1u);
        const char* cls = reinterpret_cast<const char*>(&m.payload[16 + 8]);
        EXPECT_EQ(std::string(cls), name.substr(0, 23));
        EXPECT_STREQ(reinterpret_cast<const char*>(&m.payload[16 + 32]), "Go");
    }
    EXPECT_EQ(LE(&stacks[0].payload[12]), 1u); // first break: rebuilt
    EXPECT_EQ(LE(&stacks[1].payload[12]), 0u); // same thread and depth: kept
    EXPECT_LT(LE(&stacks[0].payload[16 + 4]), LE(&stacks[1].payload[16 + 4]));

    const std::vector<Packet> watches = server.Of(7);
    ASSERT_EQ(watches.size(), 2u);
    const std::vector<uchar>& w = watches[0].payload;
    ASSERT_EQ(w.size() % 140, 0u);
    bool sawP = false, sawCut = false;
    for (size_t at = 0; at < w.size(); at += 140) {
        const std::string shown(reinterpret_cast<const char*>(&w[at]));
        EXPECT_LE(shown.size(), 127u);
        EXPECT_EQ(LE(&w[at + 132]), at / 140);
        if (shown.rfind("int p =", 0) == 0 && shown.back() == '7')
            sawP = true;
        if (shown.rfind("string s =", 0) == 0 && shown.find("'www") != std::string::npos) {
            sawCut = true;
            EXPECT_EQ(shown.size(), 127u);
            EXPECT_EQ(shown.substr(121), "www...");
        }
    }
    EXPECT_TRUE(sawP);
    EXPECT_TRUE(sawCut);
    EXPECT_EQ(server.messages.back().type, 2u);
}

// Two calls, each on a thread of its own: the second thread is made in the
// record the first left (the context keeps records for the next thread)
// and breaks at the same depth, and its watches are still built anew.
TEST_F(DebuggerLinkTest, ABreakOnANewThreadInTheOldOnesRecordRebuildsTheWatches)
{
    ASSERT_TRUE(
        Build("class Ship\n{\n    void Go(int p)\n    {\n        int q;\n        q = p + 1;\n        debug;\n"
              "    }\n}\n"))
        << (log.lines.empty() ? "" : log.lines[0]);
    FakeDebugger server;
    Enable(server.port);
    context->InitDebugger("127.0.0.1", server.port);
    ASSERT_TRUE(context->IsDebuggerConnected());
    Instance* ship = module->New("Ship", true, nullptr);
    ASSERT_NE(ship, nullptr);
    ship->CallMethod("Go", 7);
    ship->CallMethod("Go", 8);
    context->RemoveDebugger();
    server.Join();

    const std::vector<Packet> stacks = server.Of(6);
    ASSERT_EQ(stacks.size(), 2u);
    EXPECT_EQ(LE(&stacks[0].payload[12]), 1u);
    EXPECT_EQ(LE(&stacks[1].payload[12]), 1u) << "another thread: rebuilt";
    const std::vector<Packet> watches = server.Of(7);
    ASSERT_EQ(watches.size(), 2u);
    bool sawEight = false;
    for (size_t at = 0; at + 140 <= watches[1].payload.size(); at += 140) {
        const std::string shown(reinterpret_cast<const char*>(&watches[1].payload[at]));
        sawEight = sawEight || (shown.rfind("int p =", 0) == 0 && shown.back() == '8');
    }
    EXPECT_TRUE(sawEight);
}

// Each command that ends a session, with its result and debug mode.
TEST_F(DebuggerLinkTest, CommandsEndTheSessionWithTheirResults)
{
    ASSERT_TRUE(Build("void main()\n{\n    int a;\n    a = 1;\n}\n"));
    struct Case {
        uint command;
        int result;
        DebugMode mode;
    };
    const Case cases[] = {
        {10, 1, DM_STEP}, {11, 1, DM_STEP_OVER}, {12, 1, DM_STEP_OUT}, {13, 3, DM_NONE},
        {14, 1, DM_RUN_TO}, {15, 0, DM_NONE},    {16, -1, DM_NONE},
    };
    FakeDebugger server;
    for (const Case& c : cases)
        server.Reply(Command(c.command, c.command == 14 ? std::vector<uchar>(8, 0) : std::vector<uchar>{}));
    // Type 20 with 12 bytes is passed over; then "go on".
    std::vector<uchar> skipped = Command(20, std::vector<uchar>(12, 0xEE));
    const std::vector<uchar> go = Command(15);
    skipped.insert(skipped.end(), go.begin(), go.end());
    server.Reply(skipped);
    Enable(server.port);
    context->InitDebugger("127.0.0.1", server.port);
    ASSERT_TRUE(context->IsDebuggerConnected());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ScriptContext::m_DebugMode = DM_NONE;
        EXPECT_EQ(Start(Function("main"), c.command), c.result);
        EXPECT_EQ(ScriptContext::m_DebugMode, c.mode);
    }
    EXPECT_EQ(Start(Function("main")), 0);
    EXPECT_TRUE(context->IsDebuggerConnected());
    context->RemoveDebugger();
    server.Join();
    const std::vector<Packet> stacks = server.Of(6);
    ASSERT_EQ(stacks.size(), 8u);
    EXPECT_EQ(LE(&stacks[1].payload[4]), 11u); // the value passed along
}

// Breakpoints: a marker's line gets the breakpoint bit, another line an
// entry of the context's list; a line past the module's table sets nothing;
// the next command 9 clears what the last one set.
TEST_F(DebuggerLinkTest, BreakpointCommands)
{
    ASSERT_TRUE(Build("int a;\nvoid main()\n{\n    a = 1;\n    debug;\n    a = 2;\n}\n"));
    const DebugInfo* info = module->GetDebugInfo();
    ASSERT_GE(info->GetNumLines(), 3u);
    const auto* base = reinterpret_cast<const uchar*>(module->GetStaticBuffer()->GetData());
    int marker = -1, plain = -1;
    for (uint i = 0; i < info->GetNumLines(); ++i) {
        const auto* stat = reinterpret_cast<const Stat*>(base + info->GetLine(i).offset);
        (stat->Opcode() == OP_LINE ? marker : plain) = static_cast<int>(i);
    }
    ASSERT_GE(marker, 0);
    ASSERT_GE(plain, 0);
    auto* markerStat = reinterpret_cast<Stat*>(const_cast<uchar*>(base + info->GetLine(marker).offset));
    const auto* plainStat = reinterpret_cast<const Stat*>(base + info->GetLine(plain).offset);
    markerStat->header &= ~(CodeWord(LINE_BREAKPOINT) << 16); // as if compiled without the bit

    auto set = [&](std::vector<std::pair<uint, uint>> pairs) {
        std::vector<uchar> payload;
        PutBE(payload, static_cast<uint>(pairs.size()));
        for (auto& p : pairs) {
            PutBE(payload, p.first);
            PutBE(payload, p.second);
        }
        return Command(9, payload);
    };
    const uint id = module->GetModuleID();
    FakeDebugger server;
    std::vector<uchar> first = set({{id, static_cast<uint>(marker)}, {id, static_cast<uint>(plain)}, {id, 4000}});
    std::vector<uchar> go = Command(15);
    first.insert(first.end(), go.begin(), go.end());
    server.Reply(first);
    std::vector<uchar> second = set({});
    second.insert(second.end(), go.begin(), go.end());
    server.Reply(second);
    // A count the payload cannot hold ends the session.
    std::vector<uchar> bad;
    PutBE(bad, 3);
    server.Reply(Command(9, bad));
    Enable(server.port);
    context->InitDebugger("127.0.0.1", server.port);

    EXPECT_EQ(Start(Function("main")), 0);
    EXPECT_NE(markerStat->UImm() & LINE_BREAKPOINT, 0u);
    EXPECT_EQ(context->GetBreakpoint(plainStat), ScriptContext::BP_SET);
    EXPECT_EQ(context->GetNumBreakpoints(), 1u);
    EXPECT_EQ(Start(Function("main")), 0);
    EXPECT_EQ(markerStat->UImm() & (LINE_BREAKPOINT | LINE_ONE_SHOT), 0u);
    EXPECT_EQ(context->GetNumBreakpoints(), 0u);
    EXPECT_EQ(Start(Function("main")), 0);
    context->RemoveDebugger();
    server.Join();
}

// A breakpoint goes with the code it is on: the module emptied and compiled
// again (into the same memory) does not stop where the old code had one.
TEST_F(DebuggerLinkTest, ABreakpointGoesWithTheCodeItIsOn)
{
    const std::string script = "int a;\nvoid main()\n{\n    a = 1;\n    a = 2;\n}\n";
    ASSERT_TRUE(Build(script));
    const DebugInfo* info = module->GetDebugInfo();
    ASSERT_GE(info->GetNumLines(), 1u);
    const auto* base = reinterpret_cast<const uchar*>(module->GetStaticBuffer()->GetData());
    const auto* stat = reinterpret_cast<const Stat*>(base + info->GetLine(info->GetNumLines() - 1).offset);
    context->AddBreakpoint(stat, ScriptContext::BP_SET);
    ASSERT_EQ(context->GetBreakpoint(stat), ScriptContext::BP_SET);

    ASSERT_TRUE(Build(script));
    EXPECT_EQ(context->GetNumBreakpoints(), 0u);
    EXPECT_EQ(context->GetBreakpoint(stat), 0u);
    ASSERT_TRUE(Run());
    EXPECT_EQ(IntOf("a"), 2);
}

// What ends a session with 0: a length no message can have, and a dropped
// connection (after which the link is not connected).
TEST_F(DebuggerLinkTest, MalformedLengthAndDroppedConnection)
{
    ASSERT_TRUE(Build("void main()\n{\n}\n"));
    FakeDebugger server;
    server.Reply(Command(20, {}, true, 0xFFFFFFFEu));
    server.Hangup();
    Enable(server.port);
    context->InitDebugger("127.0.0.1", server.port);
    EXPECT_EQ(Start(Function("main")), 0);
    EXPECT_EQ(Start(Function("main")), 0);
    server.Join();
    EXPECT_FALSE(context->IsDebuggerConnected());
    EXPECT_EQ(Start(Function("main")), 0);
}

// The interpreter breaks at a marker while a debugger is connected, and a
// step stops at the next source line with the changed value marked.
TEST_F(DebuggerLinkTest, InterpreterBreaksAtMarkersAndSteps)
{
    ASSERT_TRUE(Build("int a;\nvoid main()\n{\n    a = 1;\n    debug;\n    a = 2;\n    a = 3;\n}\n"));
    FakeDebugger server;
    server.Reply(Command(10)); // step
    Enable(server.port);
    context->InitDebugger("127.0.0.1", server.port);
    ASSERT_TRUE(Run());
    EXPECT_EQ(IntOf("a"), 3);
    const DebuggerLink* link = context->GetDebuggerLink();
    ASSERT_NE(link, nullptr);
    bool changed = false;
    for (uint i = 0; i < link->GetNumWatches(); ++i)
        if (link->GetWatch(i)->variable == Global("a") && link->GetWatch(i)->changed)
            changed = true;
    EXPECT_TRUE(changed);
    context->RemoveDebugger();
    server.Join();
    const std::vector<Packet> stacks = server.Of(6);
    ASSERT_EQ(stacks.size(), 2u); // the marker, then the next line
    EXPECT_EQ(LE(&stacks[0].payload[16 + 4]) + 1, LE(&stacks[1].payload[16 + 4]));
    EXPECT_STREQ(reinterpret_cast<const char*>(&stacks[1].payload[16 + 32]), "main");
    EXPECT_TRUE(errors.reports.empty()) << LastError();
}

// Messages past the link's buffers: a command longer than the payload
// buffer is kept to its size and the rest passed over, so the next command
// is read whole; a breakpoint list cut by the buffer ends the session.
TEST_F(DebuggerLinkTest, CommandsLongerThanThePayloadBuffer)
{
    ASSERT_TRUE(Build("void main()\n{\n}\n"));
    FakeDebugger server;
    std::vector<uchar> first = Command(20, std::vector<uchar>(DebuggerLink::MAX_PAYLOAD + 4464, 0xAB));
    const std::vector<uchar> step = Command(10);
    first.insert(first.end(), step.begin(), step.end());
    server.Reply(first);
    std::vector<uchar> list;
    PutBE(list, 10000); // pairs that would take 80,004 bytes
    list.resize(DebuggerLink::MAX_PAYLOAD + 14468, 0);
    server.Reply(Command(9, list));
    Enable(server.port);
    context->InitDebugger("127.0.0.1", server.port);
    ASSERT_TRUE(context->IsDebuggerConnected());
    EXPECT_EQ(Start(Function("main")), 1);
    EXPECT_EQ(ScriptContext::m_DebugMode, DM_STEP);
    ScriptContext::m_DebugMode = DM_NONE;
    EXPECT_EQ(Start(Function("main")), 0);
    EXPECT_EQ(context->GetNumBreakpoints(), 0u);
    EXPECT_TRUE(context->IsDebuggerConnected());
    context->RemoveDebugger();
    server.Join();
    EXPECT_EQ(server.Of(6).size(), 2u);
}

// More values in view than a watch message holds: the records stop at
// MAX_WATCHES, the message carries exactly that many.
TEST_F(DebuggerLinkTest, WatchRecordsStopAtTheirLimit)
{
    std::string members;
    for (int i = 0; i < 600; ++i)
        members += "    int m" + std::to_string(i) + ";\n";
    ASSERT_TRUE(Build("class Big\n{\n" + members + "}\nvoid main()\n{\n    Big a = new Big;\n"
                      "    Big b = new Big;\n    debug;\n}\n"))
        << (log.lines.empty() ? "" : log.lines[0]);
    FakeDebugger server;
    Enable(server.port);
    context->InitDebugger("127.0.0.1", server.port);
    ASSERT_TRUE(Run());
    ASSERT_NE(context->GetDebuggerLink(), nullptr);
    EXPECT_EQ(context->GetDebuggerLink()->GetNumWatches(), DebuggerLink::MAX_WATCHES);
    context->RemoveDebugger();
    server.Join();
    const std::vector<Packet> watches = server.Of(7);
    ASSERT_EQ(watches.size(), 1u);
    EXPECT_EQ(watches[0].payload.size(), DebuggerLink::MAX_WATCHES * DebuggerLink::WATCH_RECORD);
    EXPECT_TRUE(errors.reports.empty()) << LastError();
}

// The debugger program the settings name is started before the link
// connects (here a script that writes into a pipe the test reads); one that
// cannot be started is logged and the link connects all the same.
TEST_F(DebuggerLinkTest, StartsTheProgramTheSettingsName)
{
    TempFolder folder;
    const std::string fifo = folder.File("started");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string program = folder.File("debugger.sh");
    fsfix::Write(program, "#!/bin/sh\necho started > '" + fifo + "'\n");
    ASSERT_EQ(chmod(program.c_str(), 0700), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);

    struct Case {
        std::string program;
        bool started;
    };
    const Case cases[] = {{program, true}, {folder.File("missing.sh"), false}, {"relative/debugger", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        FakeDebugger server;
        DebuggerSettings settings;
        settings.enabled = true;
        std::strcpy(settings.host, "127.0.0.1");
        settings.port = server.port;
        std::snprintf(settings.program, sizeof settings.program, "%s", c.program.c_str());
        context->SetDebuggerSettings(settings);
        log.lines.clear();
        context->InitDebugger("127.0.0.1", server.port);
        EXPECT_TRUE(context->IsDebuggerConnected());
        if (c.started) {
            pollfd fd{reader, POLLIN, 0};
            ASSERT_GT(poll(&fd, 1, 10000), 0);
            char text[16] = {};
            EXPECT_EQ(read(reader, text, sizeof text - 1), 8);
            EXPECT_STREQ(text, "started\n");
            EXPECT_TRUE(log.lines.empty()) << log.lines[0];
        } else {
            EXPECT_EQ(log.lines, std::vector<std::string>{"4 Script debugger: cannot start '" + c.program + "'"});
        }
        context->RemoveDebugger();
        server.Join();
    }
    close(reader);
}

} // namespace
