// The translation of a compiled function's bytecode into the records the
// interpreter runs (script/qlr_runtranslator.h). It exists so that the
// interpreter never decodes an instruction twice: each record carries the
// address of its handler, its decoded operands and its successor,
// and common pairs and triples (a compare and its branch, a call and the
// pops after it, a counted multiply-add loop) become one record. The
// translation runs in passes: decode, mark where execution may enter, work
// out which registers and call results are read later (liveness), emit,
// then link the records into the run form. A reader must keep the checked
// form in mind: it joins nothing, so a fused record must do exactly what its
// parts would.
#include "qlr_runtranslator.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "script/qlr_scriptcontext.h"

namespace qlr {

namespace {

constexpr CodeWord kOperandLimit = ScriptModule::OPERAND_LIMIT;

bool IsDirect(CodeWord word)
{
    return word >= kOperandLimit;
}
bool IsBranch(uint opcode)
{
    return opcode >= OP_BGE && opcode <= OP_BNE;
}
bool IsPush(uint opcode)
{
    return opcode >= OP_PUSH && opcode <= OP_PUSHV;
}
bool IsPop(uint opcode)
{
    return opcode >= OP_POP && opcode <= OP_POPV;
}
// Instructions that may run script code of other functions, or wait.
bool IsCallLike(uint opcode)
{
    switch (opcode) {
    case OP_TCALL:
    case OP_NCALL:
    case OP_NCALLI:
    case OP_CALL:
    case OP_ICALL:
    case OP_NEW:
    case OP_DELETE:
        return true;
    default:
        return false;
    }
}

// The run kind of an instruction of opcodes 29 to 72 that has one.
uint PlainKind(uint opcode)
{
    switch (opcode) {
    case OP_MOVE:
    case OP_MOVEI:
        return RK_MOVE;
    case OP_MOVES:
        return RK_MOVES;
    case OP_MOVEV:
        return RK_MOVEV;
    case OP_MOVEA:
        return RK_MOVEA;
    case OP_MOVEFR:
        return RK_MOVEFR;
    case OP_MOVETR:
        return RK_MOVETR;
    case OP_CITF:
        return RK_CITF;
    case OP_CFTI:
        return RK_CFTI;
    case OP_IFV:
        return RK_IFV;
    case OP_ITV:
        return RK_ITV;
    case OP_CMPI:
        return RK_CMPI;
    case OP_CMPF:
        return RK_CMPF;
    case OP_CMPV:
        return RK_CMPV;
    case OP_CMPS:
        return RK_CMPS;
    case OP_SIZEOF:
        return RK_SIZEOF;
    case OP_CLAMPF:
        return RK_CLAMPF;
    case OP_CLAMPI:
        return RK_CLAMPI;
    case OP_FFV:
        return RK_FFV;
    case OP_FTV:
        return RK_FTV;
    case OP_CFV:
        return RK_CFV;
    case OP_CTV:
        return RK_CTV;
    case OP_MODI:
        return RK_MODI;
    case OP_ADDI:
        return RK_ADDI;
    case OP_ADDF:
        return RK_ADDF;
    case OP_ADDV:
        return RK_ADDV;
    case OP_ADDS:
        return RK_ADDS;
    case OP_ANDI:
        return RK_ANDI;
    case OP_ORI:
        return RK_ORI;
    case OP_EORI:
        return RK_EORI;
    case OP_LSLI:
        return RK_LSLI;
    case OP_ASRI:
        return RK_ASRI;
    case OP_SUBI:
        return RK_SUBI;
    case OP_SUBF:
        return RK_SUBF;
    case OP_SUBV:
        return RK_SUBV;
    case OP_MULI:
        return RK_MULI;
    case OP_MULF:
        return RK_MULF;
    case OP_CROSSV:
        return RK_CROSSV;
    case OP_SCALEV:
        return RK_SCALEV;
    case OP_DOTV:
        return RK_DOTV;
    case OP_DIVI:
        return RK_DIVI;
    case OP_DIVF:
        return RK_DIVF;
    default:
        return RK_NOP; // 29, 46, 73 and up: no effect
    }
}

// The operand words an instruction reads and writes (by position, 1-based);
// for the liveness of registers and call results.
template <class F> void ForEachOperand(uint opcode, uint words, const CodeWord* w, F&& visit)
{
    auto read = [&](uint i) {
        if (i < words)
            visit(w[i], true, false);
    };
    auto write = [&](uint i) {
        if (i < words)
            visit(w[i], false, true);
    };
    auto both = [&](uint i) {
        if (i < words)
            visit(w[i], true, true);
    };
    auto readFrom = [&](uint first) {
        for (uint i = first; i < words; ++i)
            visit(w[i], true, false);
    };
    switch (opcode) {
    case OP_WAIT:
        if (words > 1 && w[1])
            read(1);
        return;
    case OP_TCALL:
    case OP_CALL:
        readFrom(2);
        return;
    case OP_NCALL:
    case OP_NCALLI:
    case OP_ICALL:
        readFrom(1);
        return;
    case OP_NEW:
        write(2);
        readFrom(3);
        return;
    case OP_DELETE:
    case OP_INC:
    case OP_DEC:
        both(1);
        return;
    case OP_IMOVE:
        write(2);
        return;
    default:
        break;
    }
    if (IsPush(opcode)) {
        read(1);
        return;
    }
    if (IsPop(opcode)) {
        write(1);
        return;
    }
    if (opcode < OP_NONE3)
        return;
    if (opcode < OP_NONE4) {
        if (opcode == OP_NONE3 || opcode == OP_ITV || (opcode >= OP_CMPI && opcode <= OP_CMPS)) {
            read(1);
            read(2);
        } else {
            read(1);
            write(2);
        }
        return;
    }
    switch (opcode) {
    case OP_FTV:
    case OP_CTV:
        read(1);
        read(2);
        read(3);
        return;
    case OP_FFV:
    case OP_CFV:
        read(1);
        read(3);
        write(2);
        return;
    case OP_CLAMPF:
    case OP_CLAMPI:
        read(1);
        read(2);
        both(3);
        return;
    default:
        if (opcode == OP_NONE4 || opcode >= OP_COUNT) {
            read(1);
            read(2);
            read(3);
        } else {
            read(1);
            read(2);
            write(3);
        }
        return;
    }
}

// The reciprocal a division by |d| multiplies with (exact for all 32-bit
// dividends, |d| from 2 up); 0 for 1.
uint64 Reciprocal(int d)
{
    const uint32_t ad = d < 0 ? 0u - static_cast<uint32_t>(d) : static_cast<uint32_t>(d);
    return ad > 1 ? ~uint64(0) / ad + 1 : 0;
}

uint g_iNextRunId = 0;

// The compare outcomes a branch of the family bge to bne (0 to 5) jumps on,
// one bit each by outcome index (greater, less, equal).
constexpr uint TakenOutcomes(uint branch)
{
    uint bits = 0;
    for (uint outcome = 0; outcome < 3; ++outcome)
        if (BranchTaken(OP_BGE + branch, CompareOutcomeFlags(outcome)))
            bits |= 1u << outcome;
    return branch < 6 ? bits : 0;
}

// A multiply-add followed by a counter step whose branch goes back to it
// becomes one loop record, when what the loop writes (the product register,
// the sum, the counter) are three words that nothing else in it reads, but
// the sum as the next multiplication's factor.
void FuseLoop(RunOp* ops, uint r)
{
    RunOp& body = ops[r - 1];
    const RunOp& step = ops[r];
    if (body.kind != RK_MADDF || step.kind < RK_STEP_B || step.kind >= RK_STEP_B + 6 ||
        (r >= 2 && ops[r - 2].kind == RK_RESOLVE))
        return;
    const bool taken = step.x.target == &body;
    if (!taken && step.y.next != &body)
        return;
    IVariable* const counter = step.c;
    if ((step.a == counter) == (step.b == counter))
        return;
    IVariable* const limit = step.a == counter ? step.b : step.a;
    IVariable* const written[] = {body.y.operand, body.c, counter};
    IVariable* const read[] = {body.a, body.b, body.x.operand, limit};
    if (written[0] == written[1] || written[0] == written[2] || written[1] == written[2])
        return;
    for (IVariable* w : written) {
        if (!w)
            return;
        for (uint k = 0; k < 4; ++k)
            if (!read[k] || (read[k] == w && !(k == 0 && w == body.c)))
                return;
    }
    const uint outcomes = TakenOutcomes(step.kind - RK_STEP_B);
    body.kind = RK_MADDF_LOOP;
    body.imm = static_cast<int>(taken ? outcomes : ~outcomes & 7u);
}

} // namespace

RunTranslator::RunTranslator(Funct* function, bool checked)
    : m_pFunction(function), m_pModule(function ? function->GetModule() : nullptr),
      m_pContext(m_pModule ? m_pModule->GetContext() : nullptr), m_bChecked(checked),
      m_pCode(function ? reinterpret_cast<const char*>(function->GetCode()) : nullptr),
      m_iSize(function && function->GetCode() ? function->GetCodeSize() : 0)
{
}

RunCode* RunTranslator::Translate()
{
    if (!m_pFunction || !m_pModule || !m_pContext)
        return nullptr;
    try {
        Decode();
        MarkEntries();
        Liveness();
        Emit();
    } catch (const std::bad_alloc&) {
        m_bFailed = true;
    }
    RunCode* code = m_bFailed ? nullptr : Link();
    if (!code) {
        for (RunCall* call : m_Calls)
            delete call;
    }
    m_Calls.clear();
    return code;
}

// ---------------------------------------------------------------------------
// The instructions

void RunTranslator::Decode()
{
    m_IndexOfWord.assign(m_iSize / CODE_WORD + 1, -1);
    for (uint at = 0; at + CODE_WORD <= m_iSize;) {
        const auto* w = reinterpret_cast<const CodeWord*>(m_pCode + at);
        const uint opcode = static_cast<uint>(w[0] & 0xFF);
        const uint fixed = Stat::FixedWords(opcode);
        // Opcodes 0 to 28 step by their length byte, the others by their
        // fixed size.
        const uint words = fixed ? fixed : static_cast<uint>((w[0] >> 8) & 0xFF) / CODE_WORD;
        Instruction in;
        in.at = at;
        in.opcode = opcode;
        in.words = words;
        in.w = w;
        m_IndexOfWord[at / CODE_WORD] = static_cast<int>(m_Code.size());
        if (words == 0 || at + words * CODE_WORD > m_iSize) {
            // It cannot be stepped over: running into it is the end.
            in.bad = true;
            in.words = 1;
            m_Code.push_back(in);
            break;
        }
        m_Code.push_back(in);
        at += words * CODE_WORD;
    }
}

int RunTranslator::IndexAt(std::uintptr_t offset) const
{
    if (offset % CODE_WORD || offset / CODE_WORD >= m_IndexOfWord.size())
        return -1;
    return m_IndexOfWord[offset / CODE_WORD];
}

int RunTranslator::TargetOf(uint i) const
{
    const Instruction& in = m_Code[i];
    const int imm = static_cast<int16_t>(static_cast<uint16_t>(in.w[0] >> 16));
    const auto target = static_cast<long long>(in.at) + static_cast<long long>(imm) * CODE_WORD;
    if (target < 0 || target >= static_cast<long long>(m_iSize))
        return -1;
    return IndexAt(static_cast<std::uintptr_t>(target));
}

void RunTranslator::MarkEntries()
{
    if (m_Code.empty())
        return;
    m_Code[0].entry = true;
    for (uint i = 0; i < m_Code.size(); ++i) {
        const Instruction& in = m_Code[i];
        if (in.bad)
            continue;
        if (in.opcode == OP_JUMP || IsBranch(in.opcode)) {
            const int target = TargetOf(i);
            if (target >= 0)
                m_Code[static_cast<uint>(target)].entry = true;
        }
        // A call returns to the instruction after it; a thread that waited
        // goes on there.
        if ((in.opcode == OP_CALL || in.opcode == OP_WAIT) && i + 1 < m_Code.size())
            m_Code[i + 1].entry = true;
    }
}

Variable* RunTranslator::VariableOf(CodeWord word) const
{
    if (IsDirect(word))
        return reinterpret_cast<Variable*>(word);
    return word < m_pModule->GetNumMemberRefs() ? m_pModule->GetMemberRef(static_cast<uint>(word)).member : nullptr;
}

bool RunTranslator::IsConstantInt(CodeWord word) const
{
    if (!IsDirect(word))
        return false;
    const auto* v = reinterpret_cast<const Variable*>(word);
    uint kind, number;
    // A literal or a folded constant: no name, no storage of its own, and
    // nothing writes it.
    return v->kind == VT_INT && v->IsConst() && !v->IsPtr() && !v->name && !RegisterOf(word, kind, number);
}

bool RunTranslator::IsConstantString(CodeWord word) const
{
    if (!IsDirect(word))
        return false;
    const auto* v = reinterpret_cast<const Variable*>(word);
    uint kind, number;
    // A literal: a text of its own that nothing writes, of a length an int
    // holds.
    return v->kind == VT_STRING && v->IsConst() && !v->IsPtr() && !v->name && v->value.p &&
           std::strlen(static_cast<const char*>(v->value.p)) < 0x7FFFFFFF && !RegisterOf(word, kind, number);
}

bool RunTranslator::IsAddressKind(CodeWord word) const
{
    const Variable* v = VariableOf(word);
    if (!v)
        return false;
    const uint kind = v->kind;
    return kind == VT_CLASS || kind == VT_CLASSREF || kind == VT_FUNC || IsHandleKind(kind);
}

bool RunTranslator::RegisterOf(CodeWord word, uint& kind, uint& number) const
{
    if (!IsDirect(word))
        return false;
    for (uint k = 0; k < ScriptContext::REG_KINDS; ++k) {
        const auto* base = m_pContext->GetRegister(static_cast<ScriptContext::RegisterKind>(k), 0);
        const auto at = reinterpret_cast<std::uintptr_t>(base);
        if (word >= at && word < at + ScriptContext::NUM_REGISTERS * sizeof(Variable) &&
            (word - at) % sizeof(Variable) == 0) {
            kind = k;
            number = static_cast<uint>((word - at) / sizeof(Variable));
            return true;
        }
    }
    return false;
}

const CallRef* RunTranslator::CallRefOf(const Instruction& in) const
{
    const uint index = static_cast<uint>(in.w[0] >> 16) & CALL_REF_MASK;
    return index < m_pModule->GetNumCallRefs() ? &m_pModule->GetCallRef(index) : nullptr;
}

Variable* RunTranslator::ResultOf(const Instruction& in) const
{
    if (in.opcode != OP_CALL && in.opcode != OP_ICALL && in.opcode != OP_NCALL && in.opcode != OP_NCALLI)
        return nullptr;
    const CallRef* ref = CallRefOf(in);
    if (!ref || !ref->module || ref->index < 1)
        return nullptr;
    const Funct* callee = nullptr;
    if (ref->instance) {
        const VarType* type = ref->module->GetVarType(ref->classTypeIndex);
        if (type && type->GetVType() == VT_CLASS) {
            const auto* cls = static_cast<const Class*>(type);
            if (ref->index <= cls->GetNumMethods())
                callee = cls->GetMethod(ref->index - 1u);
        }
    } else {
        callee = ref->module->GetFunction(ref->index - 1u);
    }
    Variable* result = callee ? callee->GetReturnVariable() : nullptr;
    return result == m_pContext->GetVoid() ? nullptr : result;
}

void RunTranslator::Liveness()
{
    // Registers are statement temporaries and a call's result is read in
    // the statement of the call, so a walk back through the code in order
    // finds what is read after each instruction.
    std::vector<Variable*> results;
    for (const Instruction& in : m_Code)
        if (!in.bad && IsCallLike(in.opcode))
            if (Variable* r = ResultOf(in))
                if (std::find(results.begin(), results.end(), r) == results.end())
                    results.push_back(r);
    RunRegisters live;
    std::vector<Variable*> liveResults;
    auto isResult = [&](CodeWord word) {
        return IsDirect(word) &&
               std::find(results.begin(), results.end(), reinterpret_cast<Variable*>(word)) != results.end();
    };
    for (uint i = static_cast<uint>(m_Code.size()); i-- > 0;) {
        Instruction& in = m_Code[i];
        if (in.bad)
            continue;
        Variable* own = IsCallLike(in.opcode) ? ResultOf(in) : nullptr;
        if (IsCallLike(in.opcode)) {
            in.live = live;
            for (Variable* r : liveResults)
                if (r != own)
                    in.pending.push_back(r);
        }
        // What the instruction writes is not live before it, then what it
        // reads is.
        auto drop = [&](Variable* r) { liveResults.erase(std::remove(liveResults.begin(), liveResults.end(), r), liveResults.end()); };
        if (own)
            drop(own);
        ForEachOperand(in.opcode, in.words, in.w, [&](CodeWord word, bool read, bool write) {
            uint kind, number;
            if (write && !read) {
                if (RegisterOf(word, kind, number))
                    live.bits[kind] = static_cast<ushort>(live.bits[kind] & ~(1u << number));
                else if (isResult(word))
                    drop(reinterpret_cast<Variable*>(word));
            }
        });
        ForEachOperand(in.opcode, in.words, in.w, [&](CodeWord word, bool read, bool) {
            if (!read)
                return;
            uint kind, number;
            if (RegisterOf(word, kind, number)) {
                live.bits[kind] = static_cast<ushort>(live.bits[kind] | (1u << number));
            } else if (isResult(word)) {
                auto* r = reinterpret_cast<Variable*>(word);
                if (std::find(liveResults.begin(), liveResults.end(), r) == liveResults.end())
                    liveResults.push_back(r);
            }
        });
    }
}

// ---------------------------------------------------------------------------
// Records

RunOp& RunTranslator::Begin(uint kind, uint first)
{
    m_Building = RunOp{};
    m_Building.kind = static_cast<ushort>(kind);
    m_Building.at = m_Code[first].at;
    m_References.clear();
    return m_Building;
}

void RunTranslator::Operand(int slot, CodeWord word)
{
    IVariable* address = IsDirect(word) ? reinterpret_cast<IVariable*>(word) : nullptr;
    if (!IsDirect(word))
        m_References.push_back(Reference{slot, word});
    (slot == 0 ? m_Building.a : slot == 1 ? m_Building.b : m_Building.c) = address;
}

void RunTranslator::Finish(uint first, uint last, int target, int next)
{
    const int start = static_cast<int>(m_Ops.size());
    if (!m_References.empty()) {
        // The resolving record: for each slot the holder, the member index
        // and whether the index names a member reference at all.
        RunOp resolve{};
        resolve.kind = RK_RESOLVE;
        resolve.at = m_Building.at;
        for (const Reference& r : m_References) {
            IVariable* holder = nullptr;
            uint member = 0xFFFF;
            if (r.index < m_pModule->GetNumMemberRefs()) {
                const MemberRef& ref = m_pModule->GetMemberRef(static_cast<uint>(r.index));
                holder = ref.holder;
                member = ref.member && ref.member->memberIndex >= 0 ? static_cast<uint>(ref.member->memberIndex)
                                                                    : 0xFFFF;
            }
            (r.slot == 0 ? resolve.a : r.slot == 1 ? resolve.b : resolve.c) = holder;
            resolve.imm |= 1 << r.slot;
            resolve.x.word |= static_cast<std::uintptr_t>(member) << (16 * r.slot);
        }
        m_Ops.push_back(resolve);
        m_TargetOf.push_back(-1);
        m_NextOf.push_back(-1);
        m_BlockOf.emplace_back();
    }
    m_Ops.push_back(m_Building);
    m_TargetOf.push_back(target);
    m_NextOf.push_back(next);
    m_BlockOf.emplace_back();
    m_Ops[static_cast<uint>(start)].weight = m_bChecked ? 1 : 0;
    m_StartOf[first] = start;
    for (uint i = first; i <= last; ++i)
        m_RunBy[i] = static_cast<int>(m_Ops.size()) - 1;
}

RunCall* RunTranslator::NewCall(uint i)
{
    const Instruction& in = m_Code[i];
    auto* call = new RunCall();
    if (!call)
        throw std::bad_alloc();
    m_Calls.push_back(call);
    call->stat = reinterpret_cast<const Stat*>(in.w);
    call->opcode = in.opcode;
    call->flags = static_cast<uint>(in.w[0] >> 16) & 0xFFFF;
    if (in.opcode != OP_NEW && in.opcode != OP_DELETE) {
        if (const CallRef* ref = CallRefOf(in)) {
            call->module = ref->module;
            call->holder = ref->instance;
            call->index = ref->index;
            if (!ref->instance && ref->module && ref->index >= 1) {
                Funct* callee = ref->module->GetFunction(ref->index - 1u);
                // A function declared ahead gets its code later: looked up
                // at the call.
                if (callee && (callee->GetCode() || !callee->IsFlagSet(FF_BODY)))
                    call->function = callee;
            }
        }
    }
    const uint first = in.opcode == OP_CALL || in.opcode == OP_TCALL ? 2 : in.opcode == OP_NEW ? 3 : 1;
    if (in.opcode == OP_CALL || in.opcode == OP_TCALL)
        call->mask = in.words > 1 ? static_cast<uint>(in.w[1]) : 0;
    call->numArgs = in.words > first ? in.words - first : 0;
    call->args = in.w + first;
    call->live = in.live;
    // A known callee whose arguments are all plain words not taken by
    // reference: the copies are found now.
    if (in.opcode == OP_CALL && call->function && !call->holder && (call->flags & CALL_COPY) &&
        !(call->flags & CALL_RESOLVE)) {
        const Funct* f = call->function;
        const uint n = f->GetNumParameters() < 16 ? f->GetNumParameters() : 16;
        bool plain = n <= call->numArgs;
        uint copies = 0;
        for (uint p = 0; p < n && plain; ++p) {
            auto* argument = reinterpret_cast<Variable*>(call->args[p]);
            Variable* parameter = f->GetVariable(p);
            if (!parameter || !argument) {
                plain = false;
                break;
            }
            if (argument == parameter)
                continue;
            plain = !parameter->IsPtr() && parameter->kind != VT_STRING && parameter->kind != VT_VECTOR;
            call->copies[copies++] = RunCall::Copy{&argument->value, &parameter->value};
        }
        // A call whose arguments are all its parameters copies nothing
        // and takes the general way, which finds that out again.
        call->numCopies = plain ? copies : 0;
    }
    for (Variable* r : in.pending) {
        if (call->pending.Insert(r) < 0)
            throw std::bad_alloc();
        ++call->numPending;
    }
    return call;
}

void RunTranslator::Blocks(uint first, uint last, RunCall* call)
{
    std::vector<RunBlock>& blocks = m_BlockOf.back();
    for (uint i = first; i <= last; ++i) {
        const Instruction& in = m_Code[i];
        auto* variable = reinterpret_cast<Variable*>(in.w[1]);
        const uint count = static_cast<uint>(in.w[0] >> 16) & 0xFFFF;
        // An instance goes through the block's pop, which checks its class.
        const bool word = count == 1 && variable && !variable->IsPtr() && variable->kind != VT_CLASS &&
                          (in.opcode == OP_PUSH || in.opcode == OP_PUSHC || in.opcode == OP_POP ||
                           in.opcode == OP_POPC);
        const RunBlock block{in.opcode, count, variable,
                             word ? (static_cast<std::uintptr_t>(variable->kind) << 16) | 1u : 0};
        if (call)
            call->pushes[call->numPushes++] = block;
        else
            blocks.push_back(block);
    }
}

// ---------------------------------------------------------------------------
// Emitting

void RunTranslator::Emit()
{
    const uint n = static_cast<uint>(m_Code.size());
    m_StartOf.assign(n + 1, -1);
    m_RunBy.assign(n + 1, -1);
    for (uint i = 0; i < n;) {
        if (m_Code[i].bad) {
            Begin(RK_BAD, i);
            Finish(i, i);
            ++i;
            continue;
        }
        if (!m_bChecked) {
            uint last = i;
            if (TryFusedCall(i, last) || TryPops(i, last)) {
                i = last + 1;
                continue;
            }
            uint resume = i;
            if (TryStep(i, resume)) {
                i = resume;
                continue;
            }
            if (TryCompareBranch(i) || TryMultiplyAdd(i) || TryIntegerAdd(i) || TryReturn(i)) {
                i += 2;
                continue;
            }
        }
        EmitOne(i);
        ++i;
    }
    // Past the last instruction.
    RunOp end{};
    end.kind = RK_END;
    end.at = m_iSize;
    m_Ops.push_back(end);
    m_TargetOf.push_back(-1);
    m_NextOf.push_back(-1);
    m_BlockOf.emplace_back();
    m_StartOf[n] = static_cast<int>(m_Ops.size()) - 1;
}

void RunTranslator::EmitOne(uint i)
{
    const Instruction& in = m_Code[i];
    const CodeWord* w = in.w;
    const uint op = in.opcode;
    const uint imm = static_cast<uint>(w[0] >> 16) & 0xFFFF;
    switch (op) {
    case OP_NOP:
    case OP_LINE:
        // Nothing to run; the checked form stops at it.
        if (m_bChecked) {
            Begin(RK_NOP, i);
            Finish(i, i);
        }
        return;
    case OP_WAIT:
        // Where the thread goes on in the bytecode: after the wait.
        Begin(RK_WAIT, i).extra = in.at + in.words * CODE_WORD;
        m_Building.x.place = m_pCode + m_Building.extra;
        if (in.words > 1 && w[1])
            Operand(0, w[1]);
        Finish(i, i, -1, static_cast<int>(i + 1));
        return;
    case OP_JUMP: {
        const int target = TargetOf(i);
        Begin(target >= 0 ? static_cast<uint>(RK_JUMP) : static_cast<uint>(RK_BAD), i);
        Finish(i, i, target);
        return;
    }
    case OP_BGE:
    case OP_BGT:
    case OP_BLE:
    case OP_BLT:
    case OP_BEQ:
    case OP_BNE: {
        const int target = TargetOf(i);
        Begin(target >= 0 ? static_cast<uint>(RK_BGE) + (op - OP_BGE) : static_cast<uint>(RK_BAD), i);
        Finish(i, i, target, static_cast<int>(i + 1));
        return;
    }
    case OP_TCALL:
    case OP_NCALL:
    case OP_NCALLI:
    case OP_CALL:
    case OP_ICALL:
    case OP_NEW:
    case OP_DELETE: {
        static const uint kinds[] = {0, 0, 0, RK_TCALL, RK_NCALL, RK_NCALLI, RK_CALL, RK_ICALL};
        const uint kind = op == OP_NEW ? static_cast<uint>(RK_NEW) : op == OP_DELETE ? static_cast<uint>(RK_DELETE) : kinds[op];
        Begin(kind, i).x.call = NewCall(i);
        Finish(i, i, -1, op == OP_CALL ? static_cast<int>(i + 1) : -1);
        return;
    }
    case OP_RTS:
        Begin(RK_RTS, i);
        Finish(i, i);
        return;
    case OP_IMOVE:
        Begin(RK_IMOVE, i).x.word = in.words > 1 ? w[1] : 0;
        Operand(0, in.words > 2 ? w[2] : 0);
        Finish(i, i);
        return;
    case OP_INC:
    case OP_DEC:
        Begin(op == OP_INC ? RK_INC : RK_DEC, i);
        Operand(0, in.words > 1 ? w[1] : 0);
        Finish(i, i);
        return;
    default:
        break;
    }
    if (IsPush(op) || IsPop(op)) {
        auto* variable = reinterpret_cast<Variable*>(in.words > 1 ? w[1] : 0);
        // A class local pops through the block's pop, which checks that the
        // instance is of its class (a loaded data stack may hold another).
        const bool word = imm == 1 && (op == OP_PUSH || op == OP_PUSHC || op == OP_POP || op == OP_POPC) &&
                          variable && !variable->IsPtr() && variable->kind != VT_CLASS;
        if (word) {
            RunOp& record = Begin(IsPush(op) ? RK_PUSH : RK_POP, i);
            record.a = &variable->value;
            record.x.word = (static_cast<std::uintptr_t>(variable->kind) << 16) | 1u;
            Finish(i, i);
            return;
        }
        Begin(RK_BLOCK, i).extra = 1;
        Finish(i, i);
        Blocks(i, i, nullptr);
        return;
    }
    if (op < OP_NONE3)
        return; // every opcode below 29 is handled above
    // Opcodes 29 and up: A, B (and C).
    const uint operands = op < OP_NONE4 ? 2 : 3;
    uint kind = PlainKind(op);
    if (kind == RK_NOP) {
        // Without effect; a member reference among its operands still
        // reports an empty holder.
        bool references = false;
        for (uint k = 1; k <= operands; ++k)
            references |= !IsDirect(w[k]);
        if (!references && !m_bChecked)
            return;
    }
    if (kind == RK_CMPI && (IsAddressKind(w[1]) || IsAddressKind(w[2])))
        kind = RK_CMPA;
    int divisor = 0;
    if ((kind == RK_MODI || kind == RK_DIVI) && IsConstantInt(w[2])) {
        divisor = reinterpret_cast<const Variable*>(w[2])->value.i;
        if (divisor != 0 && divisor != -1)
            kind = kind == RK_MODI ? RK_MODK : RK_DIVK;
    }
    // A literal joined onto the string the result replaces: its length is
    // known now.
    if (kind == RK_ADDS && w[3] == w[1] && w[2] != w[1] && IsConstantString(w[2]))
        kind = RK_APPENDK;
    RunOp& record = Begin(kind, i);
    for (uint k = 0; k < operands; ++k)
        Operand(static_cast<int>(k), w[k + 1]);
    switch (kind) {
    case RK_MOVES: {
        const Variable* from = VariableOf(w[1]);
        record.imm = from && (from->flags & VF_OWNED) ? 1 : 0;
        break;
    }
    case RK_MOVEA:
        record.x.var = VariableOf(w[1]);
        record.y.var = VariableOf(w[2]);
        record.imm = IsDirect(w[2]) ? 1 : 0;
        break;
    case RK_IFV:
    case RK_FFV:
    case RK_SIZEOF:
        record.x.var = VariableOf(w[1]);
        record.imm = static_cast<int>(imm);
        break;
    case RK_ITV:
    case RK_FTV:
        record.x.var = VariableOf(w[2]);
        record.imm = static_cast<int>(imm);
        break;
    case RK_CFV:
    case RK_CTV:
        record.x.var = VariableOf(w[1]);
        record.y.var = VariableOf(w[2]);
        break;
    case RK_APPENDK:
        record.imm = static_cast<int>(std::strlen(static_cast<const char*>(VariableOf(w[2])->value.p)));
        break;
    case RK_MODK:
    case RK_DIVK:
        record.imm = divisor;
        record.x.word = static_cast<std::uintptr_t>(Reciprocal(divisor));
        break;
    default:
        break;
    }
    if ((kind == RK_MOVEA || kind == RK_IFV || kind == RK_ITV || kind == RK_FFV || kind == RK_FTV ||
         kind == RK_CFV || kind == RK_CTV || kind == RK_SIZEOF) &&
        (!record.x.var || ((kind == RK_MOVEA || kind == RK_CFV || kind == RK_CTV) && !record.y.var))) {
        // A member reference past the module's table: the resolving record
        // reports it before the record runs.
        record.x.var = record.x.var ? record.x.var : m_pContext->GetVoid();
        record.y.var = record.y.var ? record.y.var : m_pContext->GetVoid();
    }
    Finish(i, i);
}

bool RunTranslator::IsConstantStep(uint i, int& delta) const
{
    const Instruction& in = m_Code[i];
    if (in.bad || (in.opcode != OP_ADDI && in.opcode != OP_SUBI) || !IsDirect(in.w[1]) || !IsDirect(in.w[2]) ||
        !IsDirect(in.w[3]) || !IsConstantInt(in.w[2]))
        return false;
    const int value = reinterpret_cast<const Variable*>(in.w[2])->value.i;
    delta = in.opcode == OP_SUBI ? static_cast<int>(0u - static_cast<uint>(value)) : value;
    return true;
}

bool RunTranslator::TryFusedCall(uint i, uint& last)
{
    // An argument worked out right before the call (n - 1 into a register)
    // is worked out by the call's record.
    int delta = 0;
    const bool step = i + 1 < m_Code.size() && IsConstantStep(i, delta) && !m_Code[i + 1].entry &&
                      !m_Code[i + 1].bad && (IsPush(m_Code[i + 1].opcode) || m_Code[i + 1].opcode == OP_CALL);
    const uint first = step ? i + 1 : i;
    if (!step && !IsPush(m_Code[i].opcode))
        return false;
    uint k = first;
    while (k < m_Code.size() && !m_Code[k].bad && IsPush(m_Code[k].opcode) && (k == i || !m_Code[k].entry))
        ++k;
    const uint pushes = k - first;
    if (k >= m_Code.size() || m_Code[k].bad || m_Code[k].opcode != OP_CALL || m_Code[k].entry ||
        pushes > RunCall::MAX_PUSHES)
        return false;
    RunCall* call = NewCall(k);
    RunOp& record = Begin(step ? RK_ADDK_CALL : RK_CALL, i);
    record.x.call = call;
    if (step) {
        record.imm = delta;
        Operand(0, m_Code[i].w[1]);
        Operand(2, m_Code[i].w[3]);
    }
    Finish(i, k, -1, static_cast<int>(k + 1));
    Blocks(first, k - 1, call);
    last = k;
    return true;
}

bool RunTranslator::TryPops(uint i, uint& last)
{
    // A call's result taken from its register before the pops after the
    // call is one record with them.
    const Instruction& in = m_Code[i];
    const bool move = (in.opcode == OP_MOVE || in.opcode == OP_MOVEI) && i + 1 < m_Code.size() &&
                      !m_Code[i + 1].bad && IsPop(m_Code[i + 1].opcode) && !m_Code[i + 1].entry;
    const uint first = move ? i + 1 : i;
    if (!IsPop(m_Code[first].opcode))
        return false;
    uint k = first + 1;
    while (k < m_Code.size() && !m_Code[k].bad && IsPop(m_Code[k].opcode) && !m_Code[k].entry)
        ++k;
    if (!move && k - first < 2)
        return false;
    RunOp& record = Begin(move ? RK_MOVE_BLOCK : RK_BLOCK, i);
    record.extra = k - first;
    if (move) {
        Operand(0, in.w[1]);
        Operand(1, in.w[2]);
    }
    Finish(i, k - 1);
    Blocks(first, k - 1, nullptr);
    last = k - 1;
    return true;
}

bool RunTranslator::TryCompareBranch(uint i)
{
    const Instruction& in = m_Code[i];
    if ((in.opcode != OP_CMPI && in.opcode != OP_CMPF) || i + 1 >= m_Code.size())
        return false;
    const Instruction& branch = m_Code[i + 1];
    if (branch.bad || !IsBranch(branch.opcode) || branch.entry)
        return false;
    if (in.opcode == OP_CMPI && (IsAddressKind(in.w[1]) || IsAddressKind(in.w[2])))
        return false;
    const int target = TargetOf(i + 1);
    if (target < 0)
        return false;
    Begin((in.opcode == OP_CMPI ? RK_CMPI_B : RK_CMPF_B) + (branch.opcode - OP_BGE), i);
    Operand(0, in.w[1]);
    Operand(1, in.w[2]);
    Finish(i, i + 1, target, static_cast<int>(i + 2));
    return true;
}

bool RunTranslator::TryStep(uint i, uint& resume)
{
    const Instruction& in = m_Code[i];
    if (i + 2 >= m_Code.size())
        return false;
    CodeWord counter = 0;
    int step = 0;
    switch (in.opcode) {
    case OP_INC:
    case OP_DEC:
        counter = in.w[1];
        step = in.opcode == OP_INC ? 1 : -1;
        break;
    case OP_ADDI:
    case OP_SUBI:
        // The counter plus (or minus) a constant into the counter.
        if (in.w[1] == in.w[3] && IsConstantInt(in.w[2])) {
            counter = in.w[1];
            step = reinterpret_cast<const Variable*>(in.w[2])->value.i;
        } else if (in.opcode == OP_ADDI && in.w[2] == in.w[3] && IsConstantInt(in.w[1])) {
            counter = in.w[2];
            step = reinterpret_cast<const Variable*>(in.w[1])->value.i;
        } else {
            return false;
        }
        if (in.opcode == OP_SUBI)
            step = static_cast<int>(0u - static_cast<uint>(step));
        break;
    default:
        return false;
    }
    const Instruction& compare = m_Code[i + 1];
    const Instruction& branch = m_Code[i + 2];
    if (compare.bad || branch.bad || compare.opcode != OP_CMPI || !IsBranch(branch.opcode) || branch.entry ||
        IsAddressKind(compare.w[1]) || IsAddressKind(compare.w[2]))
        return false;
    // Only counters the compare reads, and that are ints.
    const Variable* v = VariableOf(counter);
    if (!v || v->kind != VT_INT || v->IsPtr() || (compare.w[1] != counter && compare.w[2] != counter))
        return false;
    const int target = TargetOf(i + 2);
    if (target < 0)
        return false;
    Begin(RK_STEP_B + (branch.opcode - OP_BGE), i).imm = step;
    Operand(0, compare.w[1]);
    Operand(1, compare.w[2]);
    Operand(2, counter);
    Finish(i, i + 2, target, static_cast<int>(i + 3));
    // A compare that is a jump target is written again for the jumps.
    resume = compare.entry ? i + 1 : i + 3;
    return true;
}

bool RunTranslator::TryReturn(uint i)
{
    // A move (the function's result), an addi or a subi right before the
    // return.
    const Instruction& in = m_Code[i];
    uint kind, operands;
    switch (in.opcode) {
    case OP_MOVE:
    case OP_MOVEI:
        kind = RK_MOVE_RTS;
        operands = 2;
        break;
    case OP_ADDI:
        kind = RK_ADDI_RTS;
        operands = 3;
        break;
    case OP_SUBI:
        kind = RK_SUBI_RTS;
        operands = 3;
        break;
    default:
        return false;
    }
    if (i + 1 >= m_Code.size())
        return false;
    const Instruction& rts = m_Code[i + 1];
    if (rts.bad || rts.opcode != OP_RTS || rts.entry)
        return false;
    Begin(kind, i);
    for (uint k = 0; k < operands; ++k)
        Operand(static_cast<int>(k), in.w[k + 1]);
    Finish(i, i + 1);
    return true;
}

bool RunTranslator::TryMultiplyAdd(uint i)
{
    const Instruction& mul = m_Code[i];
    if (mul.opcode != OP_MULF || i + 1 >= m_Code.size())
        return false;
    const Instruction& add = m_Code[i + 1];
    uint kind, number;
    const CodeWord product = mul.w[3];
    if (add.bad || add.opcode != OP_ADDF || add.entry || add.w[1] != product ||
        !RegisterOf(product, kind, number) || kind != ScriptContext::REG_FLOAT || add.w[2] == product ||
        !IsDirect(add.w[2]))
        return false;
    RunOp& record = Begin(RK_MADDF, i);
    Operand(0, mul.w[1]);
    Operand(1, mul.w[2]);
    Operand(2, add.w[3]);
    record.x.operand = reinterpret_cast<IVariable*>(add.w[2]);
    record.y.operand = reinterpret_cast<IVariable*>(product);
    Finish(i, i + 1);
    return true;
}

bool RunTranslator::TryIntegerAdd(uint i)
{
    const Instruction& first = m_Code[i];
    if ((first.opcode != OP_MODI && first.opcode != OP_MULI) || i + 1 >= m_Code.size())
        return false;
    const Instruction& add = m_Code[i + 1];
    uint kind, number;
    const CodeWord value = first.w[3];
    if (add.bad || add.opcode != OP_ADDI || add.entry || !RegisterOf(value, kind, number) ||
        kind != ScriptContext::REG_INT)
        return false;
    // Either side of the addition may be the register: the wrapping sum is
    // the same.
    CodeWord addend;
    if (add.w[1] == value && add.w[2] != value)
        addend = add.w[2];
    else if (add.w[2] == value && add.w[1] != value)
        addend = add.w[1];
    else
        return false;
    int divisor = 0;
    if (first.opcode == OP_MODI) {
        if (!IsConstantInt(first.w[2]))
            return false;
        divisor = reinterpret_cast<const Variable*>(first.w[2])->value.i;
        if (divisor == 0 || divisor == -1)
            return false;
    }
    // Member references of the addition would be resolved, and fail,
    // before the first instruction ran.
    if (!IsDirect(addend) || !IsDirect(add.w[3]))
        return false;
    RunOp& record = Begin(first.opcode == OP_MODI ? RK_MODK_ADDI : RK_MULI_ADDI, i);
    record.y.operand = reinterpret_cast<IVariable*>(value);
    Operand(0, first.w[1]);
    if (first.opcode == OP_MODI) {
        // The divisor rides in the record with its reciprocal; the addend
        // takes the divisor's operand slot.
        Operand(1, addend);
        record.imm = divisor;
        record.x.word = static_cast<std::uintptr_t>(Reciprocal(divisor));
    } else {
        Operand(1, first.w[2]);
        record.x.operand = reinterpret_cast<IVariable*>(addend);
    }
    Operand(2, add.w[3]);
    Finish(i, i + 1);
    return true;
}

// ---------------------------------------------------------------------------
// The run form

RunCode* RunTranslator::Link()
{
    const uint count = static_cast<uint>(m_Ops.size());
    auto* code = new RunCode();
    if (!code)
        return nullptr;
    code->m_pFunction = m_pFunction;
    code->m_pBytecode = reinterpret_cast<const Stat*>(m_pCode);
    code->m_bChecked = m_bChecked;
    code->m_iId = ++g_iNextRunId;
    code->m_iNumOps = count;
    code->m_pOps = static_cast<RunOp*>(MemoryManager::Alloc(count * static_cast<uint>(sizeof(RunOp))));
    if (!code->m_pOps) {
        delete code;
        return nullptr;
    }
    std::memcpy(static_cast<void*>(code->m_pOps), m_Ops.data(), count * sizeof(RunOp));
    RunOp* ops = code->m_pOps;

    // An instruction without a record of its own goes on with the next one.
    const uint n = static_cast<uint>(m_Code.size());
    std::vector<int> start(n + 1, static_cast<int>(count) - 1);
    for (uint i = n; i-- > 0;)
        start[i] = m_StartOf[i] >= 0 ? m_StartOf[i] : start[i + 1];
    auto recordOf = [&](int instruction) -> RunOp* {
        return instruction < 0 ? nullptr : &ops[start[static_cast<uint>(instruction)]];
    };
    for (uint r = 0; r < count; ++r) {
        if (m_TargetOf[r] >= 0)
            ops[r].x.target = recordOf(m_TargetOf[r]);
        if (m_NextOf[r] >= 0)
            ops[r].y.next = recordOf(m_NextOf[r]);
        const std::vector<RunBlock>& blocks = m_BlockOf[r];
        if (!blocks.empty()) {
            auto* stored = new RunBlock[blocks.size()];
            if (!stored || code->m_Blocks.Insert(stored) < 0) {
                delete[] stored;
                delete code;
                return nullptr;
            }
            std::copy(blocks.begin(), blocks.end(), stored);
            ops[r].x.block = stored;
            ops[r].extra = static_cast<uint>(blocks.size());
        }
    }
    // Room for every call first: until they are all the code's, the
    // translator owns them (and gives them back when this fails).
    if (!code->m_Calls.SetCapacity(code->m_Calls.Count() + static_cast<uint>(m_Calls.size()))) {
        delete code;
        return nullptr;
    }
    for (RunCall* call : m_Calls)
        code->m_Calls.Insert(call);
    m_Calls.clear();

    // The unchecked form takes short ways that skip records; the checked
    // form passes every instruction's checks and keeps them all.
    if (!m_bChecked) {
        // A jump to a record that decides where to go by itself takes its
        // place (the jump back of a loop becomes the loop's test).
        for (uint r = 0; r < count; ++r) {
            for (int hops = 0; hops < 4 && ops[r].kind == RK_JUMP && ops[r].x.target; ++hops) {
                const RunOp* target = ops[r].x.target;
                const uint t = static_cast<uint>(target - ops);
                const uint kind = target->kind;
                const bool selfContained =
                    (kind >= RK_CMPI_B && kind < RK_MADDF) || kind == RK_JUMP || kind == RK_RTS || kind == RK_MOVE_RTS ||
                    kind == RK_ADDI_RTS || kind == RK_SUBI_RTS;
                // A record after a resolving one takes its operands from it.
                if (!selfContained || t == r || (t > 0 && ops[t - 1].kind == RK_RESOLVE))
                    break;
                ops[r] = *target;
            }
        }

        // A thread goes on after its wait, and a script call after its
        // return, where a jump there would take it.
        for (uint r = 0; r < count; ++r) {
            RunOp& op = ops[r];
            if (op.kind != RK_WAIT && op.kind != RK_CALL && op.kind != RK_ADDK_CALL)
                continue;
            for (int hops = 0; hops < 4 && op.y.next && op.y.next->kind == RK_JUMP && op.y.next->x.target; ++hops)
                op.y.next = op.y.next->x.target;
        }

        // A loop of one multiply-add runs as one record.
        for (uint r = 1; r < count; ++r)
            FuseLoop(ops, r);
    }

    // The maps from bytecode offsets.
    const uint words = m_iSize / CODE_WORD + 1;
    if (!code->m_Start.SetCount(words) || !code->m_Run.SetCount(words)) {
        delete code;
        return nullptr;
    }
    for (uint w = 0; w < words; ++w)
        code->m_Start[w] = code->m_Run[w] = 0;
    for (uint i = 0; i < n; ++i) {
        const uint word = m_Code[i].at / CODE_WORD;
        // Going on from an instruction inside a group would skip its start.
        if (m_StartOf[i] >= 0 || m_RunBy[i] < 0)
            code->m_Start[word] = static_cast<uint>(start[i]) + 1;
        if (m_RunBy[i] >= 0)
            code->m_Run[word] = static_cast<uint>(m_RunBy[i]) + 1;
    }
    code->m_Start[words - 1] = count; // the end: the last record
    return code;
}

} // namespace qlr
