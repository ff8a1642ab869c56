// The compiler's calls: functions and methods by the kind of the callee,
// script threads, "new" with its constructor, arguments and defaults, the
// module's call references, and what keeps a call from disturbing its
// caller: the "local" variables pushed around it, the registers it saves,
// and a result variable still waiting for its value pushed around another
// call of the same function.
#include <cstring>

#include "files/qlr_tparser.h"
#include "script/qlr_scriptcompiler.h"

namespace qlr {

namespace {

// The instruction of a call of the function.
uint CallOpcode(const Funct* function, bool holder, bool thread)
{
    if (function->IsFlagSet(FF_NATIVE))
        return holder ? OP_NCALLI : OP_NCALL;
    if (function->IsFlagSet(FF_BODY))
        return thread ? OP_TCALL : OP_CALL;
    return OP_ICALL;
}

// The constructor that the run time hands the arguments of "new": the
// class's own, or the nearest ancestor's.
Funct* ConstructorOf(const Class* cls, bool own)
{
    for (const Class* c = cls; c; c = own ? nullptr : c->GetSuper()) {
        const uint index = c->GetConstructor();
        if (index && index <= c->GetNumMethods() && c->GetMethod(index - 1))
            return c->GetMethod(index - 1);
    }
    return nullptr;
}

} // namespace

Variable* CCompiler::ParseFunctionCall(Variable* holder, Class* cls, bool thread)
{
    const char* name = TokenText();
    m_pName = name;
    Funct* function = nullptr;
    if (cls) {
        function = FindFunction(name, cls, true);
    } else {
        function = FindFunction(name, m_pCurrentClass, false);
        // The holder is this when the lookup found a method.
        holder = m_pLastHolder;
        cls = holder ? m_pCurrentClass : nullptr;
    }
    if (!function) {
        Error(UndefinedFunction, name);
        return nullptr;
    }
    const uint index = m_iLastMethod;
    if (function->IsFlagSet(FF_PRIVATE)) {
        Error(MethodIsPrivate, name);
        return nullptr;
    }
    if (thread && !function->IsFlagSet(FF_BODY)) {
        Error(ThreadNativeError, name);
        return nullptr;
    }
    if (cls && IsConstructorOrDestructor(cls, function)) {
        Error(CtorCallError, name);
        return nullptr;
    }
    function->SetFlags(function->GetFlags() | FF_CALLED);
    m_pParser->NextToken(false);
    if (!Expect(CParser::TLBracket))
        return nullptr;
    Variable* arguments[MAX_PARAMETERS] = {};
    uint flags = m_iOptimization == 0 ? static_cast<uint>(CALL_COPY | CALL_RESOLVE) : 0u;
    if (!ParseArguments(function, arguments, flags))
        return nullptr;
    // The call takes its arguments over: their registers need no saving.
    for (Variable* argument : arguments)
        FreeRegister(argument);

    BeforeCall(function);
    Variable* result = function->GetReturnVariable();
    bool pushed = false;
    if (result) {
        if (result == m_pContext->GetVoid() || m_PendingResults.Find(result) < 0) {
            m_PendingResults.Insert(result);
        } else {
            // A call of the same function still waits for its value in the
            // shared result variable.
            Push(result);
            pushed = true;
        }
    }
    const int reference = EncodeCallRef(function, index, holder);
    if (reference < 0)
        return nullptr;
    const uint opcode = CallOpcode(function, holder != nullptr, thread);
    // A prototype without holder needs no frame of its own.
    if (opcode == OP_ICALL && !holder && m_iOptimization > 0)
        flags |= CALL_DIRECT;
    EmitCall(opcode, reference, flags, function, arguments);
    Variable* value = result ? result : m_pContext->GetVoid();
    if (pushed) {
        value = GetRegister(result->GetType());
        if (!Store(value, nullptr, result))
            return nullptr;
        Pop(result);
    }
    AfterCall(function);
    return Failed() ? nullptr : value;
}

void CCompiler::EmitCall(uint opcode, int reference, uint flags, Funct* function, Variable** arguments)
{
    const uint count = function ? function->GetNumParameters() : 0;
    const bool masked = opcode == OP_CALL || opcode == OP_TCALL;
    const uint first = masked ? 2 : 1;
    uint imm = static_cast<uint>(reference) & CALL_REF_MASK;
    if (opcode == OP_CALL)
        imm |= flags & (CALL_COPY | CALL_RESOLVE);
    else if (opcode == OP_ICALL)
        imm |= flags & (CALL_DIRECT | CALL_RESOLVE);
    const uint mask = masked ? SaveMask() : 0;
    Stat* stat = AddStat(opcode, (first + count) * CODE_WORD);
    if (!stat)
        return;
    stat->header = Stat::MakeHeader(opcode, (first + count) * CODE_WORD, static_cast<int>(imm));
    auto* words = reinterpret_cast<CodeWord*>(stat);
    if (masked)
        words[1] = mask;
    for (uint i = 0; i < count; ++i) {
        // Natives called with values take the Variables themselves.
        const bool direct = opcode == OP_NCALL || opcode == OP_NCALLI;
        words[first + i] = direct ? reinterpret_cast<CodeWord>(arguments[i]) : EncodeParm(arguments[i]);
    }
}

bool CCompiler::ParseArguments(Funct* function, Variable** arguments, uint& flags)
{
    const uint count = function->GetNumParameters();
    uint given = 0;
    if (!IsToken(CParser::TRBracket)) {
        for (;;) {
            if (given >= count) {
                Error("%s", TooMuchParmError);
                return false;
            }
            if (!ParseFuncParm(function, given, arguments[given], flags))
                return false;
            ++given;
            if (!SkipToken(CParser::TComma))
                break;
        }
    }
    for (uint i = given; i < count; ++i) {
        const Variable* parameter = function->GetVariable(i);
        if (!(parameter->flags & VF_DEFAULT)) {
            Error("%s", ParmError);
            return false;
        }
        // The parameter holds whatever the last call passed: the default is
        // a constant of its own.
        arguments[i] = m_pModule->AddConstantCopy(parameter);
        if (!arguments[i]) {
            Error("%s", ModuleFullError);
            return false;
        }
        flags |= CALL_COPY;
    }
    if (!SkipToken(CParser::TRBracket)) {
        Error("%s", TooMuchParmError);
        return false;
    }
    // The arguments are copied into the parameters in order: one that is an
    // earlier parameter would be read after the copy overwrote it.
    for (uint i = 1; i < count; ++i) {
        for (uint j = 0; j < i; ++j) {
            if (arguments[i] != function->GetVariable(j))
                continue;
            Variable* reg = GetRegister(arguments[i]->GetType());
            if (!Store(reg, nullptr, arguments[i]))
                return false;
            arguments[i] = reg;
            break;
        }
    }
    return !Failed();
}

bool CCompiler::ParseFuncParm(Funct* function, uint parameter, Variable*& argument, uint& flags)
{
    Variable* target = function->GetVariable(parameter);
    VarType* type = target->GetType();
    if (!type)
        type = m_pContext->GetIntType();
    Variable* value = ParseRVariable(type);
    if (value && !EndOfValue()) {
        VarType* computed = type->GetVType() == VT_VOID ? value->GetType() : type;
        value = ParseExpression(GetRegister(computed), nullptr, computed, value, true);
    }
    if (!value)
        return false;
    if (function->IsFlagSet(FF_PROTO)) {
        // A prototype takes its arguments by address: a "void" parameter
        // any operand, the others an operand readable in their type.
        if (type->GetVType() != VT_VOID)
            value = ReadAs(type, value);
    } else if (target->IsPtr() && target->kind != VT_VECTOR) {
        // An array parameter shares the elements of an array argument; a
        // single value would stand for their address.
        if (!value->IsPtr() || value->kind != target->kind) {
            Error(IncParmError, NameOf(value));
            return false;
        }
        if (IsRefVar(value)) {
            if (!Store(target, nullptr, value))
                return false;
            value = target;
        }
    } else if (value->kind != target->kind || IsRefVar(value)) {
        value = ReadAs(type, value);
        // A member goes to the call through a register: the call takes
        // Variables, and the register is saved around the calls that the
        // remaining arguments make.
        if (value && IsRefVar(value)) {
            Variable* reg = GetRegister(type);
            if (!Store(reg, nullptr, value))
                return false;
            value = reg;
        }
    } else if (target->kind == VT_CLASS && !AreTypesRelated(type, value->GetType())) {
        const VarType* given = value->GetType();
        Error(UnrelatedError, type->GetName() ? type->GetName() : "",
              given && given->GetName() ? given->GetName() : "");
        return false;
    }
    if (!value)
        return false;
    if (IsRefVar(value))
        flags |= CALL_COPY | CALL_RESOLVE;
    if (value != target)
        flags |= CALL_COPY;
    argument = value;
    return true;
}

int CCompiler::EncodeCallRef(Funct* function, uint index, Variable* holder)
{
    CallRef ref = {};
    ref.index = static_cast<ushort>(index);
    ref.instance = holder;
    const VarType* type = holder ? holder->GetType() : nullptr;
    if (type && type->GetVType() == VT_CLASS) {
        ref.classTypeIndex = static_cast<ushort>(type->GetIndex());
        ref.module = type->GetModule();
    } else {
        ref.module = function->GetModule() ? function->GetModule() : m_pModule;
    }
    int at = -1;
    const uint count = m_pModule->GetNumCallRefs();
    if (count < m_iCallRefsIndexed) {
        m_CallRefIndex.Clear();
        m_iCallRefsIndexed = 0;
    }
    for (; m_iCallRefsIndexed < count && !m_bCallRefIndexPartial; ++m_iCallRefsIndexed) {
        const CallRef& known = m_pModule->GetCallRef(m_iCallRefsIndexed);
        if (!m_CallRefIndex.Find(known, at) && !m_CallRefIndex.Insert(known, static_cast<int>(m_iCallRefsIndexed)))
            m_bCallRefIndexPartial = true;
    }
    if (m_bCallRefIndexPartial) {
        at = m_pModule->AddCallRef(ref);
    } else if (!m_CallRefIndex.Find(ref, at)) {
        at = m_pModule->AppendCallRef(ref);
    }
    if (at < 0)
        Error(CallRefLimitError, static_cast<uint>(CALL_REF_MASK + 1));
    return at;
}

Variable* CCompiler::ParseConstructorCall(Class* cls)
{
    m_pName = TokenText();
    m_pParser->NextToken(false);
    // The run time hands the arguments to the nearest constructor of the
    // chain: a class without one of its own takes the arguments of an
    // ancestor's constructor that has parameters.
    Funct* constructor = ConstructorOf(cls, true);
    if (!constructor) {
        Funct* inherited = ConstructorOf(cls, false);
        if (inherited && inherited->GetNumParameters())
            constructor = inherited;
    }
    Variable* arguments[MAX_PARAMETERS] = {};
    uint count = 0;
    if (constructor) {
        if (!Expect(CParser::TLBracket))
            return nullptr;
        uint flags = 0;
        if (!ParseArguments(constructor, arguments, flags))
            return nullptr;
        count = constructor->GetNumParameters();
    }
    for (Variable* argument : arguments)
        FreeRegister(argument);

    // The constructors run inside the instruction: the caller's "local"
    // variables and live registers are kept around it as around a call.
    Funct* body = ConstructorOf(cls, false);
    if (body && !body->IsFlagSet(FF_BODY))
        body = nullptr;
    Variable* live[ScriptContext::REG_KINDS * ScriptContext::NUM_REGISTERS];
    uint numLive = 0;
    if (body) {
        BeforeCall(body);
        for (int kind = 0; kind < ScriptContext::REG_KINDS; ++kind) {
            for (int i = 0; i < ScriptContext::NUM_REGISTERS; ++i) {
                if (m_iRegisters[kind] & (1u << i)) {
                    live[numLive] = m_pContext->GetRegister(static_cast<ScriptContext::RegisterKind>(kind), i);
                    Push(live[numLive++]);
                }
            }
        }
    }
    Variable* reg = GetRegister(cls);
    const uint length = (3 + count) * CODE_WORD;
    Stat* stat = AddStat(OP_NEW, length);
    if (stat) {
        stat->header = Stat::MakeHeader(OP_NEW, length, static_cast<int>(cls->GetIndex()));
        auto* words = reinterpret_cast<CodeWord*>(stat);
        words[1] = reinterpret_cast<CodeWord>(cls->GetModule());
        words[2] = EncodeParm(reg);
        for (uint i = 0; i < count; ++i)
            words[3 + i] = EncodeParm(arguments[i]);
    }
    if (body) {
        while (numLive)
            Pop(live[--numLive]);
        AfterCall(body);
    }
    return Failed() ? nullptr : reg;
}

void CCompiler::BeforeCall(Funct* callee)
{
    Funct* current = m_pCurrentFunction;
    if (!current || (callee && !callee->IsFlagSet(FF_BODY | FF_VOLATILE)))
        return;
    for (uint i = 0; i < current->GetNumVariables(); ++i) {
        Variable* variable = current->GetVariable(i);
        if (variable && variable->IsLocal())
            Push(variable);
    }
}

void CCompiler::AfterCall(Funct* callee)
{
    Funct* current = m_pCurrentFunction;
    if (!current || (callee && !callee->IsFlagSet(FF_BODY | FF_VOLATILE)))
        return;
    for (uint i = current->GetNumVariables(); i-- > 0;) {
        Variable* variable = current->GetVariable(i);
        if (variable && variable->IsLocal())
            Pop(variable);
    }
}

namespace {

uint StackCount(const Variable* variable)
{
    if (!variable->IsPtr())
        return 1;
    return variable->kind == VT_VECTOR ? variable->ArraySize() / 3 : variable->ArraySize();
}

uint StackOpcode(const Variable* variable, bool push)
{
    switch (variable->kind) {
    case VT_VECTOR:
        return push ? OP_PUSHV : OP_POPV;
    case VT_STRING:
        return push ? OP_PUSHS : OP_POPS;
    case VT_CLASS:
        return push ? OP_PUSHC : OP_POPC;
    default:
        return push ? OP_PUSH : OP_POP;
    }
}

} // namespace

void CCompiler::Push(Variable* variable)
{
    Stat* stat = AddStat(StackOpcode(variable, true));
    if (!stat)
        return;
    stat->header = Stat::MakeHeader(stat->Opcode(), stat->Length(), static_cast<int>(StackCount(variable)));
    SetParm(stat, 1, variable, true);
}

void CCompiler::Pop(Variable* variable)
{
    Stat* stat = AddStat(StackOpcode(variable, false));
    if (!stat)
        return;
    stat->header = Stat::MakeHeader(stat->Opcode(), stat->Length(), static_cast<int>(StackCount(variable)));
    SetParm(stat, 1, variable, true);
}

} // namespace qlr
