// The script debugger link and the context's side of it: connecting,
// breakpoints, the break session with its messages, and the watch records
// of the values in view. Every count and length from the debugger is
// checked against the fixed buffers before it is used.
#include "script/qlr_scriptdebugger.h"

#include <arpa/inet.h>

#include <cstring>

#include "core/qlr_logseam.h"
#include "plat_shell.h"
#include "plat_socket.h"
#include "plat_time.h"
#include "script/qlr_debuginfo.h"
#include "script/qlr_scriptcontext.h"
#include "script/qlr_scriptvalue.h"

namespace qlr {

DebugMode ScriptContext::m_DebugMode = DM_NONE;
int ScriptContext::m_iDebugStackPos = 0;
ScriptThread* ScriptContext::m_pDebugThread = nullptr;

namespace {

void PutLE(uchar* out, uint value)
{
    std::memcpy(out, &value, 4);
}

uint GetBE(const uchar* in)
{
    uint value;
    std::memcpy(&value, in, 4);
    return ntohl(value);
}

uint GetLE(const uchar* in)
{
    uint value;
    std::memcpy(&value, in, 4);
    return value;
}

// Copies text into a field of size bytes, cut to size - 1 characters and
// zero-filled.
void PutText(uchar* field, uint size, const char* text)
{
    std::memset(field, 0, size);
    if (!text)
        return;
    const size_t length = std::strlen(text);
    std::memcpy(field, text, length < size - 1 ? length : size - 1);
}

// The code offset of an address in the module's static buffer, or false.
bool CodeOffset(const ScriptModule* module, const void* address, uint& offset)
{
    const StaticBuffer* buffer = module ? module->GetStaticBuffer() : nullptr;
    if (!buffer || !address)
        return false;
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    const auto base = reinterpret_cast<std::uintptr_t>(buffer->GetData());
    if (at < base || at - base >= buffer->GetSize())
        return false;
    offset = static_cast<uint>(at - base);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// The link

DebuggerLink::DebuggerLink(ScriptContext* context)
    : m_iSocket(plat::INVALID_SOCKET_HANDLE), m_pContext(context),
      m_pPayload(static_cast<uchar*>(MemoryManager::Alloc(MAX_PAYLOAD)))
{
}

DebuggerLink::~DebuggerLink()
{
    ClearWatches(false);
    plat::SocketClose(m_iSocket);
    MemoryManager::Free(m_pPayload);
}

bool DebuggerLink::Connect(const char* host, int port, bool loopbackOnly)
{
    for (int attempt = 0; attempt < CONNECT_ATTEMPTS; ++attempt) {
        m_iSocket = plat::TcpConnect(host, port, loopbackOnly, static_cast<int>(MAX_PAYLOAD));
        if (m_iSocket != plat::INVALID_SOCKET_HANDLE)
            break;
        plat::Sleep(CONNECT_PAUSE_MS);
    }
    return Attach(m_iSocket);
}

bool DebuggerLink::Attach(int socket)
{
    if (socket == plat::INVALID_SOCKET_HANDLE)
        return false;
    if (m_iSocket != socket)
        plat::SocketClose(m_iSocket);
    m_iSocket = socket;
    m_bConnected = true;
    uchar pid[4];
    PutLE(pid, static_cast<uint>(plat::GetProcessId()));
    if (!Send(MSG_HELLO, pid, 4))
        m_bConnected = false;
    return m_bConnected;
}

void DebuggerLink::Close()
{
    if (m_bConnected)
        SendHeader(MSG_CLOSE, 0);
    m_bConnected = false;
    plat::SocketClose(m_iSocket);
    m_iSocket = plat::INVALID_SOCKET_HANDLE;
}

bool DebuggerLink::SendHeader(uint type, uint length)
{
    uint header[2] = {htonl(type), htonl(length)};
    if (!m_bConnected || !plat::SocketSend(m_iSocket, header, sizeof header)) {
        m_bConnected = false;
        return false;
    }
    return true;
}

bool DebuggerLink::Send(uint type, const void* payload, uint length)
{
    if (!SendHeader(type, length))
        return false;
    if (length && !plat::SocketSend(m_iSocket, payload, length)) {
        m_bConnected = false;
        return false;
    }
    return true;
}

bool DebuggerLink::SendInt(uint value)
{
    const uint word = htonl(value);
    if (!m_bConnected || !plat::SocketSend(m_iSocket, &word, 4)) {
        m_bConnected = false;
        return false;
    }
    return true;
}

bool DebuggerLink::Receive(void* data, uint size)
{
    if (!m_bConnected || !plat::SocketReceive(m_iSocket, data, size)) {
        m_bConnected = false;
        return false;
    }
    return true;
}

bool DebuggerLink::Skip(uint length)
{
    // Not into the payload buffer: the part of the message kept there is
    // still to be read.
    uchar scratch[4096];
    while (length) {
        const uint chunk = length < sizeof scratch ? length : static_cast<uint>(sizeof scratch);
        if (!Receive(scratch, chunk))
            return false;
        length -= chunk;
    }
    return true;
}

const uchar* DebuggerLink::LineInstruction(const ScriptModule* module, uint line)
{
    const DebugInfo* info = module ? module->GetDebugInfo() : nullptr;
    const StaticBuffer* buffer = module ? module->GetStaticBuffer() : nullptr;
    if (!info || !buffer || line >= info->GetNumLines())
        return nullptr;
    const uint offset = info->GetLine(line).offset;
    if (offset % CODE_WORD || offset > buffer->GetSize() || buffer->GetSize() - offset < CODE_WORD)
        return nullptr;
    return reinterpret_cast<const uchar*>(buffer->GetData()) + offset;
}

bool DebuggerLink::SendModule(ScriptModule* module)
{
    const DebugInfo* info = module->GetDebugInfo();
    const uint files = info ? info->GetNumFiles() : 0;
    const uint lines = info ? info->GetNumLines() : 0;
    Array<uint> marked;
    for (uint i = 0; i < lines; ++i) {
        const auto* stat = reinterpret_cast<const Stat*>(LineInstruction(module, i));
        if (stat && stat->Opcode() == OP_LINE && (stat->UImm() & LINE_BREAKPOINT))
            marked.Insert(i);
    }
    // The description's header carries no length: the payload follows.
    bool ok = SendHeader(MSG_MODULE, 0) && SendInt(module->GetModuleID()) && SendInt(files) && SendInt(lines) &&
              SendInt(marked.Count());
    for (uint i = 0; ok && i < files; ++i) {
        const char* name = info->GetFileName(i);
        const uint length = name ? static_cast<uint>(std::strlen(name)) : 0;
        ok = SendInt(length) && (!length || plat::SocketSend(m_iSocket, name, length));
    }
    for (uint i = 0; ok && i < lines; ++i) {
        const DebugInfo::Line& line = info->GetLine(i);
        uchar entry[8];
        PutLE(entry, line.offset);
        std::memcpy(entry + 4, &line.line, 2);
        std::memcpy(entry + 6, &line.file, 2);
        ok = plat::SocketSend(m_iSocket, entry, sizeof entry);
    }
    for (uint i = 0; ok && i < marked.Count(); ++i) {
        uchar index[4];
        PutLE(index, marked[i]);
        ok = plat::SocketSend(m_iSocket, index, 4);
    }
    if (!ok)
        m_bConnected = false;
    return ok;
}

bool DebuggerLink::SendStack(const Funct* function, uint value, bool rebuilt)
{
    const ScriptThread* thread = m_pContext->GetCurrThread();
    const int depth = thread ? thread->GetStackPos() : 0;
    uint count = 0;
    uchar* at = m_pPayload + 16;
    for (int i = depth; i >= 1 && count < MAX_FRAMES; --i) {
        const VMStack* frame = thread->GetStack(i);
        const Funct* f = frame->function;
        ScriptModule* module = f ? f->GetModule() : nullptr;
        const DebugInfo* info = module ? module->GetDebugInfo() : nullptr;
        uint offset = 0;
        int line = -1;
        if (info && info->GetNumLines()) {
            line = CodeOffset(module, frame->ip, offset) ? info->GetLineByOffset(offset)
                                                          : static_cast<int>(info->GetNumLines()) - 1;
        }
        const Class* cls = frame->instance ? frame->instance->GetClass() : nullptr;
        PutLE(at, module ? module->GetModuleID() : 0);
        PutLE(at + 4, static_cast<uint>(line));
        PutText(at + 8, 24, cls ? cls->GetName() : "");
        PutText(at + 32, 32, f ? f->GetName() : "");
        at += FRAME_RECORD;
        ++count;
    }
    const ScriptModule* module = function ? function->GetModule() : nullptr;
    PutLE(m_pPayload, module ? module->GetModuleID() : 0);
    PutLE(m_pPayload + 4, value);
    PutLE(m_pPayload + 8, count);
    PutLE(m_pPayload + 12, rebuilt ? 1u : 0u);
    return Send(MSG_STACK, m_pPayload, 16 + FRAME_RECORD * count);
}

bool DebuggerLink::SendWatches()
{
    const uint count = m_Watches.Count();
    if (!SendHeader(MSG_WATCHES, WATCH_RECORD * count))
        return false;
    char text[2048];
    for (uint i = 0; i < count; ++i) {
        const WatchRecord* w = m_Watches[i];
        Variable shown = *w->variable;
        shown.value = *w->value;
        FormatScriptValue(&shown, text, sizeof text, true);
        uchar record[WATCH_RECORD] = {};
        if (std::strlen(text) > WATCH_TEXT - 1) {
            std::memcpy(record, text, WATCH_TEXT - 4);
            std::memcpy(record + WATCH_TEXT - 4, "...", 3);
        } else {
            PutText(record, WATCH_TEXT, text);
        }
        PutLE(record + WATCH_TEXT, w->variable->kind);
        PutLE(record + WATCH_TEXT + 4, i);
        PutLE(record + WATCH_TEXT + 8, static_cast<uint>(w->parent));
        if (!plat::SocketSend(m_iSocket, record, sizeof record)) {
            m_bConnected = false;
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Watch records

int DebuggerLink::AddWatch(ScriptModule* module, const Variable* variable, IVariable* value, Instance* holder,
                           int parent)
{
    if (!variable || !value || m_Watches.Count() >= MAX_WATCHES)
        return -1;
    auto* record = new WatchRecord{module, variable, value, holder, parent, 1};
    if (!record)
        return -1;
    const int index = m_Watches.Insert(record);
    if (index < 0)
        delete record;
    return index;
}

void DebuggerLink::AddMembers(ScriptModule* module, int parent, int levels)
{
    const WatchRecord* record = m_Watches[static_cast<uint>(parent)];
    if (record->variable->kind != VT_CLASS || record->variable->IsPtr())
        return;
    auto* instance = static_cast<Instance*>(record->value->p);
    if (!instance || !IsValidInstancePointer(instance))
        return;
    const Class* cls = instance->GetClass();
    if (!cls || cls->GetModule() != module)
        return;
    for (uint m = 0; m < cls->GetNumVariables(); ++m) {
        const Variable* member = cls->GetVariable(m);
        if (!member || member->memberIndex < 0)
            continue;
        const int child =
            AddWatch(module, member, instance->GetIVariable(static_cast<uint>(member->memberIndex)), instance, parent);
        if (child < 0)
            return;
        if (levels > 1)
            AddMembers(module, child, levels - 1);
    }
}

void DebuggerLink::ClearWatches(bool keepGlobals)
{
    Array<WatchRecord*> kept;
    for (WatchRecord* w : m_Watches) {
        if (keepGlobals && !w->holder && w->variable && (w->variable->flags & VF_GLOBAL) && w->parent < 0)
            kept.Insert(w);
        else
            delete w;
    }
    m_Watches.Clear();
    for (WatchRecord* w : kept)
        m_Watches.Insert(w);
}

void DebuggerLink::RebuildWatches(const Funct* function)
{
    Array<WatchRecord*> kept;
    for (WatchRecord* w : m_Watches) {
        if (!w->holder && w->variable && (w->variable->flags & VF_GLOBAL) && w->parent < 0)
            kept.Insert(w);
        else
            delete w;
    }
    m_Watches.Clear();
    ScriptModule* module = function ? function->GetModule() : nullptr;
    const uint variables = function ? function->GetNumVariables() : 0;
    for (uint i = 0; i < variables; ++i) {
        Variable* v = function->GetVariable(i);
        const int index = AddWatch(module, v, v ? &v->value : nullptr, nullptr, -1);
        if (index >= 0)
            AddMembers(module, index, 2);
    }
    for (WatchRecord* w : kept) {
        if (m_Watches.Count() >= MAX_WATCHES || m_Watches.Insert(w) < 0)
            delete w;
    }
}

void DebuggerLink::ChangeVar(ScriptModule* module, const Variable* variable, IVariable* value, Instance* holder)
{
    bool found = false;
    for (WatchRecord* w : m_Watches) {
        const bool same = w->variable == variable && w->value == value;
        const bool shared = variable->IsPtr() && w->variable && w->variable->IsPtr() && w->value->p &&
                            w->value->p == value->p;
        if (same || shared) {
            w->changed = 1;
            found = true;
        }
    }
    if (!found)
        AddWatch(module, variable, value, holder, -1);
}

// ---------------------------------------------------------------------------
// Breakpoints from the debugger

void DebuggerLink::ClearRequestedBreakpoints()
{
    for (const BreakRequest& r : m_Requests) {
        ScriptModule* module = m_pContext->FindModuleByID(r.module);
        const uchar* at = LineInstruction(module, r.line);
        if (!at)
            continue;
        auto* stat = reinterpret_cast<Stat*>(const_cast<uchar*>(at));
        if (stat->Opcode() == OP_LINE)
            stat->header &= ~(static_cast<CodeWord>(LINE_BREAKPOINT | LINE_ONE_SHOT) << 16);
        else
            m_pContext->RemoveBreakpoint(stat);
    }
    m_Requests.Clear();
}

void DebuggerLink::SetBreakpoints(const uchar* payload, uint length)
{
    ClearRequestedBreakpoints();
    const uint count = GetBE(payload);
    for (uint i = 0; i < count; ++i) {
        const BreakRequest r{GetBE(payload + 8 + 8 * i), GetBE(payload + 4 + 8 * i)};
        m_Requests.Insert(r);
        ScriptModule* module = m_pContext->FindModuleByID(r.module);
        const uchar* at = LineInstruction(module, r.line);
        if (!at)
            continue;
        auto* stat = reinterpret_cast<Stat*>(const_cast<uchar*>(at));
        if (stat->Opcode() == OP_LINE) {
            stat->header |= static_cast<CodeWord>(LINE_BREAKPOINT) << 16;
            stat->header &= ~(static_cast<CodeWord>(LINE_ONE_SHOT) << 16);
        } else {
            m_pContext->AddBreakpoint(stat, ScriptContext::BP_SET);
        }
    }
    (void)length;
}

bool DebuggerLink::SetRunTo(const uchar* payload, uint length)
{
    if (length < 8)
        return false;
    const uint line = GetLE(payload);
    ScriptModule* module = m_pContext->FindModuleByID(GetLE(payload + 4));
    const uchar* at = LineInstruction(module, line);
    if (!at)
        return true;
    auto* stat = reinterpret_cast<Stat*>(const_cast<uchar*>(at));
    if (stat->Opcode() == OP_LINE)
        stat->header |= static_cast<CodeWord>(LINE_ONE_SHOT) << 16;
    else
        m_pContext->AddBreakpoint(stat, ScriptContext::BP_ONE_SHOT);
    return true;
}

// ---------------------------------------------------------------------------
// The break session

int DebuggerLink::Session(const Funct* function, uint value)
{
    if (!m_bConnected || !m_pPayload)
        return 0;
    ScriptModule* module = function ? function->GetModule() : nullptr;
    if (module && m_Described.Find(module->GetModuleID()) < 0) {
        m_Described.Insert(module->GetModuleID());
        if (!SendModule(module))
            return 0;
    }
    ScriptThread* thread = m_pContext->GetCurrThread();
    const int depth = thread ? thread->GetStackPos() : 0;
    // A thread made since in the record of the last one is another thread.
    const uint use = thread ? thread->GetUse() : 0;
    const bool rebuild = thread != m_pLastThread || use != m_iLastThreadUse || depth != m_iLastDepth;
    if (rebuild) {
        RebuildWatches(function);
        m_pLastThread = thread;
        m_iLastThreadUse = use;
        m_iLastDepth = depth;
    }
    if (!SendStack(function, value, rebuild) || !SendWatches())
        return 0;

    for (;;) {
        uint header[2];
        if (!Receive(header, sizeof header))
            return 0;
        const uint type = ntohl(header[0]);
        const uint length = ntohl(header[1]);
        // A length no message can have ends the session.
        if (length & 0x80000000u)
            return 0;
        // What the payload buffer holds; the rest is passed over.
        const uint kept = length < MAX_PAYLOAD ? length : MAX_PAYLOAD;
        if (!Receive(m_pPayload, kept) || !Skip(length - kept))
            return 0;
        switch (type) {
        case MSG_DETACH:
            m_bConnected = false;
            return 0;
        case CMD_BREAKPOINTS: {
            if (kept < 4)
                return 0;
            const uint count = GetBE(m_pPayload);
            if (count > (kept - 4) / 8)
                return 0;
            SetBreakpoints(m_pPayload, kept);
            break;
        }
        case CMD_STEP:
        case CMD_STEP_OVER:
            ScriptContext::m_DebugMode = type == CMD_STEP ? DM_STEP : DM_STEP_OVER;
            ScriptContext::m_iDebugStackPos = depth;
            ScriptContext::m_pDebugThread = thread;
            return 1;
        case CMD_STEP_OUT:
            ScriptContext::m_DebugMode = DM_STEP_OUT;
            ScriptContext::m_iDebugStackPos = depth - 1;
            ScriptContext::m_pDebugThread = thread;
            return 1;
        case CMD_STOP:
            ScriptContext::m_DebugMode = DM_NONE;
            return 3;
        case CMD_RUN_TO:
            if (!SetRunTo(m_pPayload, kept))
                return 0;
            ScriptContext::m_DebugMode = DM_RUN_TO;
            ScriptContext::m_iDebugStackPos = depth - 1;
            ScriptContext::m_pDebugThread = thread;
            return 1;
        case CMD_GO:
            ScriptContext::m_DebugMode = DM_NONE;
            return 0;
        case CMD_BREAK:
            return -1;
        default:
            break; // payload passed over; the next command follows
        }
    }
}

// ---------------------------------------------------------------------------
// The context's side

void ScriptContext::InitDebugger(const char* host, int port)
{
    if (m_pDebugger || !m_DebuggerSettings.enabled)
        return;
    const bool loopback = plat::IsLoopbackHost(host);
    if (!loopback && !m_DebuggerSettings.allowRemote) {
        LogSeamF(4, "Script debugger: host '%s' is not local; allow other hosts in the settings to use it",
                 host ? host : "");
        return;
    }
    if (m_DebuggerSettings.program[0] && !plat::SpawnProgram(m_DebuggerSettings.program))
        LogSeamF(4, "Script debugger: cannot start '%s'", m_DebuggerSettings.program);
    m_pDebugger = new DebuggerLink(this);
    if (m_pDebugger && !m_pDebugger->Connect(host, port, !m_DebuggerSettings.allowRemote))
        LogSeamF(2, "Script debugger: no connection to %s:%d", host ? host : "", port);
}

void ScriptContext::RemoveDebugger()
{
    if (!m_pDebugger)
        return;
    m_pDebugger->Close();
    delete m_pDebugger;
    m_pDebugger = nullptr;
    if (m_pDebugThread && m_pDebugThread->GetScriptContext() == this) {
        m_pDebugThread = nullptr;
        m_DebugMode = DM_NONE;
    }
}

bool ScriptContext::AttachDebugger(int socket)
{
    RemoveDebugger();
    m_pDebugger = new DebuggerLink(this);
    return m_pDebugger && m_pDebugger->Attach(socket);
}

bool ScriptContext::IsDebuggerConnected() const
{
    return m_pDebugger && m_pDebugger->IsConnected();
}

int ScriptContext::StartDebugger(const Funct* function, Variable*, uint value)
{
    if (!m_pDebugger)
        InitDebugger(m_DebuggerSettings.host, m_DebuggerSettings.port);
    if (!IsDebuggerConnected()) {
        m_bDebugBreak = false;
        return 0;
    }
    if (m_bDebugRebuild) {
        m_pDebugger->ForgetPlace();
        m_bDebugRebuild = false;
    }
    const int result = m_pDebugger->Session(function, value);
    switch (result) {
    case 0:
        m_bDebugBreak = false;
        break;
    case 1:
        m_bDebugBreak = true;
        break;
    case 3:
        ShowHostWindow();
        break;
    case -1:
        plat::DebugBreak();
        break;
    default:
        break;
    }
    return result;
}

void ScriptContext::ChangeVar(ScriptThread* thread, ScriptModule* module, const void* operand)
{
    if (m_DebugMode == DM_NONE || !thread || thread->GetStackPos() != m_iDebugStackPos || !m_pDebugger || !module)
        return;
    const auto word = reinterpret_cast<std::uintptr_t>(operand);
    Variable* variable = nullptr;
    IVariable* value = nullptr;
    Instance* holder = nullptr;
    if (word >= ScriptModule::OPERAND_LIMIT) {
        variable = reinterpret_cast<Variable*>(word);
        value = &variable->value;
    } else {
        if (word >= module->GetNumMemberRefs())
            return;
        const MemberRef& ref = module->GetMemberRef(static_cast<uint>(word));
        holder = static_cast<Instance*>(ref.holder ? ref.holder->p : nullptr);
        // A member of a null instance: the instruction itself reports it.
        if (!holder || !ref.member || ref.member->memberIndex < 0)
            return;
        const Class* cls = holder->GetClass();
        const int index = ref.member->memberIndex;
        if (!cls || static_cast<uint>(index) >= cls->GetNumVariables())
            return;
        variable = cls->GetVariable(static_cast<uint>(index));
        value = holder->GetIVariable(static_cast<uint>(index));
    }
    if (!variable || !variable->name || variable->name[0] == '@' || variable->IsConst())
        return;
    m_pDebugger->ChangeVar(module, variable, value, holder);
}

void ScriptContext::AddBreakpoint(const Stat* instruction, uint flags)
{
    const Pair<std::uintptr_t, uint> entry(reinterpret_cast<std::uintptr_t>(instruction), flags);
    const int i = m_Breakpoints.Find(entry);
    if (i >= 0)
        m_Breakpoints[static_cast<uint>(i)].value = flags;
    else
        m_Breakpoints.Insert(entry);
}

void ScriptContext::RemoveBreakpoint(const Stat* instruction)
{
    m_Breakpoints.Remove(Pair<std::uintptr_t, uint>(reinterpret_cast<std::uintptr_t>(instruction), 0));
}

void ScriptContext::RemoveBreakpointsIn(const void* begin, const void* end)
{
    const auto from = reinterpret_cast<std::uintptr_t>(begin);
    const auto to = reinterpret_cast<std::uintptr_t>(end);
    for (uint i = m_Breakpoints.Count(); i-- > 0;) {
        const std::uintptr_t at = m_Breakpoints[i].key;
        if (at >= from && at < to)
            m_Breakpoints.RemoveAt(i);
    }
}

void ScriptContext::ClearBreakpoints()
{
    m_Breakpoints.Clear();
}

uint ScriptContext::GetBreakpoint(const Stat* instruction) const
{
    const int i = m_Breakpoints.Find(Pair<std::uintptr_t, uint>(reinterpret_cast<std::uintptr_t>(instruction), 0));
    return i >= 0 ? m_Breakpoints[static_cast<uint>(i)].value : 0;
}

ScriptModule* ScriptContext::FindModuleByID(uint id) const
{
    if (!id)
        return nullptr;
    for (uint i = 0; i < m_Modules.Count(); ++i)
        if (m_Modules[i]->GetModuleID() == id)
            return m_Modules[i];
    return nullptr;
}

} // namespace qlr
