#include "script/qlr_scriptlisting.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "files/qlr_filesystem.h"
#include "files/qlr_vfile.h"
#include "script/qlr_debuginfo.h"
#include "script/qlr_scriptcompiler.h"
#include "script/qlr_scriptcontext.h"

namespace qlr {

VFile* ScriptListing::m_fFile = nullptr;
const CCompiler* ScriptListing::m_pCompiler = nullptr;
ScriptModule* ScriptListing::m_pModule = nullptr;
uint ScriptListing::m_iDebugOffset = 0;
int ScriptListing::m_iLastMarker = -1;
char ScriptListing::m_LastFile[256] = {};
uint ScriptListing::m_iLine = 0;
int ScriptListing::m_iLastSourceLine = -1;
char ScriptListing::m_Buffer[8192];
uint ScriptListing::m_iBuffered = 0;

namespace {

constexpr uint kFlushAt = 7168;

// How the operands of the fixed-form opcodes are listed: A, B and C are the
// operand words, I the immediate, anything else is written as it stands.
const char* OperandPattern(uint op)
{
    if (op == OP_DELETE || (op >= OP_INC && op <= OP_POPV))
        return "A";
    if ((op >= OP_MOVE && op <= OP_CFTI) || (op >= OP_CMPI && op <= OP_SIZEOF))
        return "B, A";
    if (op == OP_IFV)
        return "B, A[I]";
    if (op == OP_ITV)
        return "B[I], A";
    if (op == OP_CLAMPF || op == OP_CLAMPI)
        return "A, B, C";
    if (op == OP_FFV || op == OP_CFV)
        return "B, A[C]";
    if (op == OP_FTV || op == OP_CTV)
        return "B[C], A";
    if (op >= OP_MODI && op <= OP_DIVF)
        return "C, A, B";
    return nullptr;
}

} // namespace

void ScriptListing::Operands(const char* pattern, const Stat* stat)
{
    for (const char* p = pattern; *p; ++p) {
        if (*p >= 'A' && *p <= 'C')
            Add(GetVar(stat->Word(static_cast<uint>(*p - 'A') + 1)));
        else if (*p == 'I')
            Add(stat->Imm());
        else
            Write("%c", *p);
    }
}

bool ScriptListing::Init(const CCompiler* compiler, const char* path)
{
    Close();
    if (!compiler || !compiler->GetModule() || !path || !*path)
        return false;
    const char* target = path;
    char absolute[1024];
    if (FileSystem* fs = GetFileSystem()) {
        // Created through the file system, then written under the name it
        // has on disk.
        VFile* file = fs->Open(path, FILEMODE_CREATE);
        if (!file)
            return false;
        file->Close();
        if (!fs->GetAbsoluteName(path, absolute, true))
            return false;
        target = absolute;
    }
    m_fFile = OpenPlainFile(target, FILEMODE_CREATE);
    if (!m_fFile)
        return false;
    m_pCompiler = compiler;
    m_pModule = compiler->GetModule();
    m_iDebugOffset = 0;
    m_iLastMarker = -1;
    m_LastFile[0] = 0;
    m_iLine = 0;
    m_iLastSourceLine = -1;
    m_iBuffered = 0;
    return true;
}

void ScriptListing::Close()
{
    if (!m_fFile)
        return;
    Flush();
    m_fFile->Close();
    m_fFile = nullptr;
    m_pCompiler = nullptr;
    m_pModule = nullptr;
}

void ScriptListing::Flush()
{
    if (m_fFile && m_iBuffered)
        m_fFile->Write(m_Buffer, static_cast<int>(m_iBuffered));
    m_iBuffered = 0;
}

void ScriptListing::Write(const char* format, ...)
{
    if (!m_fFile)
        return;
    if (m_iBuffered >= kFlushAt)
        Flush();
    va_list args;
    va_start(args, format);
    const uint room = static_cast<uint>(sizeof m_Buffer) - m_iBuffered;
    const int n = std::vsnprintf(m_Buffer + m_iBuffered, room, format, args);
    va_end(args);
    if (n < 0)
        return;
    // A piece longer than the room left is cut; pieces are short.
    m_iBuffered += static_cast<uint>(n) < room ? static_cast<uint>(n) : room - 1;
}

void ScriptListing::AddSourceLine(uint index)
{
    if (!m_fFile || static_cast<int>(index) == m_iLastSourceLine)
        return;
    m_iLastSourceLine = static_cast<int>(index);
    const DebugInfo* info = m_pModule ? m_pModule->GetDebugInfo() : nullptr;
    const char* file = nullptr;
    uint line = 0;
    if (!info || !info->GetLineInfo(static_cast<int>(index), &file, &line)) {
        Write("//\n");
        return;
    }
    m_iLine = line;
    Write("//%s %d \n", file ? file : "", static_cast<int>(line));
}

void ScriptListing::Add(const Class* cls, const Funct* function)
{
    if (!m_fFile || !function)
        return;
    const char* name = function->GetName() ? function->GetName() : "";
    if (cls)
        Write("%s::%s()\n", cls->GetName() ? cls->GetName() : "", name);
    else
        Write("%s()\n", name);
    m_iDebugOffset = function->GetFirstLine();
}

const Variable* ScriptListing::GetVar(CodeWord operand)
{
    if (operand >= ScriptModule::OPERAND_LIMIT)
        return reinterpret_cast<const Variable*>(operand);
    if (!m_pModule || operand >= m_pModule->GetNumMemberRefs())
        return nullptr;
    return m_pModule->GetMemberRef(static_cast<uint>(operand)).member;
}

void ScriptListing::Add(const Variable* variable)
{
    if (!variable)
        return;
    const ScriptContext* context = m_pModule ? m_pModule->GetContext() : nullptr;
    if (variable->name && context && context->IsStatic(variable->name)) {
        Write("%s", variable->name);
        return;
    }
    if (variable->IsConst()) {
        switch (variable->kind) {
        case VT_INT:
            Write("_i%d", variable->value.i);
            return;
        case VT_FLOAT:
            Write("_f%lf", static_cast<double>(variable->value.f));
            return;
        case VT_VECTOR: {
            const auto* v = static_cast<const float*>(variable->value.p);
            if (v)
                Write("_v<%lf,%lf,%lf>", static_cast<double>(v[0]), static_cast<double>(v[1]),
                      static_cast<double>(v[2]));
            else
                Write("_v<>");
            return;
        }
        case VT_STRING:
            Write("_s'%s'", variable->value.GetString() ? variable->value.GetString() : "");
            return;
        default:
            Write("_c%" PRIxPTR, variable->value.w);
            return;
        }
    }
    Write("[%p]", static_cast<const void*>(variable));
}

void ScriptListing::Add(int value)
{
    Write("0x%06x", static_cast<uint>(value));
}

void ScriptListing::Add(float value)
{
    Write("%.5lf", static_cast<double>(value));
}

void ScriptListing::Add(const char* text)
{
    if (text)
        Write("%s", text);
}

void ScriptListing::DumpFunctionCall(const Class* cls, const Funct* function, const CodeWord* args, uint count)
{
    if (cls)
        Write("%s::", cls->GetName() ? cls->GetName() : "");
    Write("%s(", function && function->GetName() ? function->GetName() : "?");
    for (uint i = 0; i < count; ++i) {
        if (i)
            Write(", ");
        Add(GetVar(args[i]));
    }
    Write(")");
}

void ScriptListing::Add(const Stat* stat)
{
    if (!m_fFile || !stat)
        return;
    const uint op = stat->Opcode();
    if (op == OP_LINE) {
        const int marker = static_cast<int>(stat->UImm());
        if (marker == m_iLastMarker)
            return;
        m_iLastMarker = marker;
        const DebugInfo* info = m_pModule ? m_pModule->GetDebugInfo() : nullptr;
        const char* file = nullptr;
        uint line = 0;
        if (info &&
            info->GetLineInfo(static_cast<int>((stat->UImm() & LINE_INDEX_MASK) + m_iDebugOffset), &file, &line)) {
            if (!file)
                file = "";
            if (std::strncmp(file, m_LastFile, sizeof m_LastFile - 1) != 0) {
                std::snprintf(m_LastFile, sizeof m_LastFile, "%s", file);
                Write("//%s\n", file);
            }
            m_iLine = line;
        }
        return;
    }

    const CodeWord* w = stat->Words();
    const char* base = m_pModule && m_pModule->GetStaticBuffer()
                           ? reinterpret_cast<const char*>(m_pModule->GetStaticBuffer()->GetData())
                           : nullptr;
    const uint offset = static_cast<uint>(reinterpret_cast<const char*>(stat) - base);
    Write("%06d:0x%08x:\t", static_cast<int>(m_iLine), offset);
    const char* mnemonic = OpcodeMnemonic(op);
    const uint words = stat->Length() / CODE_WORD;

    if (op == OP_NOP) {
        Write("nop\n\n");
        return;
    }
    if (op == OP_WAIT) {
        Write("wait\t");
        if (w[1])
            Add(GetVar(w[1]));
    } else if (op == OP_JUMP || (op >= OP_BGE && op <= OP_BNE)) {
        Write("%s\t0x%06x", mnemonic, offset + static_cast<uint>(stat->Imm() * static_cast<int>(CODE_WORD)));
    } else if (op >= OP_TCALL && op <= OP_ICALL && op != OP_RTS) {
        // tcall and call carry the register-save mask before the arguments.
        const uint first = op == OP_TCALL || op == OP_CALL ? 2 : 1;
        const uint count = words > first ? words - first : 0;
        Write("%s\t", mnemonic);
        const uint index = stat->UImm() & CALL_REF_MASK;
        if (!m_pModule || index >= m_pModule->GetNumCallRefs()) {
            DumpFunctionCall(nullptr, nullptr, w + first, count);
        } else {
            const CallRef& ref = m_pModule->GetCallRef(index);
            if (ref.instance || op == OP_NCALLI) {
                const VarType* type = ref.module ? ref.module->GetVarType(ref.classTypeIndex) : nullptr;
                const Class* cls = type && type->GetVType() == VT_CLASS ? static_cast<const Class*>(type) : nullptr;
                const Funct* method =
                    cls && ref.index && ref.index <= cls->GetNumMethods() ? cls->GetMethod(ref.index - 1u) : nullptr;
                DumpFunctionCall(cls, method, w + first, count);
            } else {
                const Funct* function = ref.module && ref.index ? ref.module->GetFunction(ref.index - 1u) : nullptr;
                DumpFunctionCall(nullptr, function, w + first, count);
            }
        }
    } else if (op == OP_RTS) {
        Write("rts");
    } else if (op == OP_NEW) {
        Write("new\t");
        Add(GetVar(w[2]));
        const auto* owner = reinterpret_cast<ScriptModule*>(w[1]);
        const VarType* type = owner ? owner->GetVarType(stat->UImm()) : nullptr;
        Write(", %s", type && type->GetName() ? type->GetName() : "");
    } else if (const char* pattern = OperandPattern(op)) {
        Write("%s\t", mnemonic);
        Operands(pattern, stat);
    } else if (op == OP_IMOVE) {
        Write("imove\t");
        const Variable* destination = GetVar(w[2]);
        Add(destination);
        Write(", ");
        IVariable immediate;
        immediate.w = w[1];
        if (destination && destination->kind == VT_FLOAT)
            Add(immediate.f);
        else
            Add(immediate.i);
    } else {
        Write("error\n\n");
        return;
    }
    Write("\n");
}

} // namespace qlr
