// The link to the external script debugger: a TCP client, off unless the
// settings turn it on, that connects to a loopback address (another host
// only when the settings allow it). At a break it describes each module the
// first time execution stops in it, sends the call stack and the watched
// values, and waits for the debugger's command.
//
// Messages are a header of two 32-bit integers in network byte order (type,
// payload length) and the payload. Integers sent one by one are in network
// order; tables and records (the line table, the marked lines, the
// call-stack and watch records, the process id, the run-to-line pair) are
// in the machine's order. Modules are named by the 32-bit ids the context
// gives them.
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_memoryallocator.h"

namespace qlr {

class ScriptContext;
class ScriptModule;
class ScriptThread;
class Funct;
class Variable;
class Instance;
struct IVariable;

// What the commands set; 0 runs without stepping.
enum DebugMode : int {
    DM_NONE = 0,
    DM_STEP = 1,      // stop at the next source line
    DM_STEP_OVER = 2, // at the next line at or above the depth
    DM_STEP_OUT = 3,  // at the next line of the caller
    DM_RUN_TO = 4,    // at the one-shot breakpoint, or in the caller
};

struct DebuggerSettings {
    bool enabled = false;     // the link is off by default
    char host[256] = "localhost";
    int port = 1000;
    bool allowRemote = false; // connect to a host that is not loopback
    char program[1024] = "";  // absolute path of the debugger program to start
};

// One watched value.
struct WatchRecord {
    QLR_SMALLBLOCK_OPERATORS
    ScriptModule* module;
    const Variable* variable;
    IVariable* value;   // where the value lives
    Instance* holder;   // the instance of a member, or null
    int parent;         // index of the parent record, or -1
    int changed;        // 1 when made or changed while stepping
};

class QLR_API DebuggerLink {
public:
    QLR_MEMORY_OPERATORS

    enum Message : uint {
        MSG_DETACH = 0,
        MSG_HELLO = 1,
        MSG_CLOSE = 2,
        MSG_MODULE = 4,
        MSG_STACK = 6,
        MSG_WATCHES = 7,
        CMD_BREAKPOINTS = 9,
        CMD_STEP = 10,
        CMD_STEP_OVER = 11,
        CMD_STEP_OUT = 12,
        CMD_STOP = 13,
        CMD_RUN_TO = 14,
        CMD_GO = 15,
        CMD_BREAK = 16,
    };
    static constexpr uint MAX_FRAMES = 64;
    static constexpr uint MAX_WATCHES = 1024;
    static constexpr uint MAX_PAYLOAD = 65536;
    static constexpr uint FRAME_RECORD = 64;
    static constexpr uint WATCH_RECORD = 140;
    static constexpr uint WATCH_TEXT = 128;
    static constexpr int CONNECT_ATTEMPTS = 5;
    static constexpr uint CONNECT_PAUSE_MS = 100;

    explicit DebuggerLink(ScriptContext* context);
    // Closes the socket; sends nothing.
    ~DebuggerLink();
    DebuggerLink(const DebuggerLink&) = delete;
    DebuggerLink& operator=(const DebuggerLink&) = delete;

    // Up to five attempts with a pause after each failed one; on success
    // the hello (message 1 with the process id). False when all failed.
    bool Connect(const char* host, int port, bool loopbackOnly);
    bool IsConnected() const { return m_bConnected; }
    // Takes a socket connected by other means (one end of a socket pair)
    // and sends the hello; the link owns the socket from now on.
    bool Attach(int socket);
    // Message 2 when connected, then the socket is closed.
    void Close();

    // The break session: 0 go on without debugging, 1 go on stepping,
    // 3 stop debugging, -1 break into the native debugger.
    int Session(const Funct* function, uint value);
    // The place of the last break is forgotten: the next session rebuilds
    // its watch records.
    void ForgetPlace()
    {
        m_iLastDepth = -1;
        m_pLastThread = nullptr;
    }

    // Marks the watched value as changed (or adds a record for it).
    void ChangeVar(ScriptModule* module, const Variable* variable, IVariable* value, Instance* holder);

    uint GetNumWatches() const { return m_Watches.Count(); }
    const WatchRecord* GetWatch(uint index) const { return m_Watches[index]; }

private:
    struct BreakRequest {
        uint line;
        uint module; // module id
    };

    bool Send(uint type, const void* payload, uint length);
    bool SendHeader(uint type, uint length);
    bool SendInt(uint value);
    bool SendModule(ScriptModule* module);
    bool SendStack(const Funct* function, uint value, bool rebuilt);
    bool SendWatches();
    void RebuildWatches(const Funct* function);
    int AddWatch(ScriptModule* module, const Variable* variable, IVariable* value, Instance* holder, int parent);
    void AddMembers(ScriptModule* module, int parent, int levels);
    void ClearWatches(bool keepGlobals);
    // Command 9 and 14.
    void SetBreakpoints(const uchar* payload, uint length);
    bool SetRunTo(const uchar* payload, uint length);
    void ClearRequestedBreakpoints();
    // The instruction at a line-table entry of the module, or null.
    static const uchar* LineInstruction(const ScriptModule* module, uint line);
    bool Receive(void* data, uint size);
    // Passes over length bytes of payload (the payload buffer is left as
    // it is).
    bool Skip(uint length);

    int m_iSocket;
    bool m_bConnected = false;
    Array<WatchRecord*> m_Watches;
    Array<BreakRequest> m_Requests;
    ScriptContext* m_pContext;
    Set<uint> m_Described; // ids of modules already described
    int m_iLastDepth = -1;
    const ScriptThread* m_pLastThread = nullptr;
    uint m_iLastThreadUse = 0;
    uchar* m_pPayload; // MAX_PAYLOAD bytes
};

} // namespace qlr
