// The compiler's statements: conditions with their short-circuit jumps,
// if/else, while, for, switch with case and default, break and continue,
// return, Wait and Sleep, delete, clamp, debug, assignments and expression
// statements, and values given to function variables at run time. Code is
// written in one pass; a jump whose target lies ahead waits in a list of its
// scope until the target is reached.
#include <cstring>

#include "files/qlr_tparser.h"
#include "script/qlr_debuginfo.h"
#include "script/qlr_scriptcompiler.h"

namespace qlr {

namespace {

// The flags a compare of b against a leaves, as the interpreter sets them.
uint FlagsOfCompare(const Variable* a, const Variable* b, uint opcode)
{
    if (opcode == OP_ANDI || opcode == OP_ORI) {
        return CompareFlagsOf(opcode == OP_ANDI ? (a->value.i & b->value.i) : (a->value.i | b->value.i));
    }
    if (a->kind == VT_FLOAT)
        return CompareFlagsOf(b->value.f - a->value.f);
    return CompareFlagsOf(static_cast<int>(static_cast<uint32_t>(b->value.i) - static_cast<uint32_t>(a->value.i)));
}

bool IsAssignSign(const char* text)
{
    return text == CParser::TAssign || text == CParser::TPlusAssign || text == CParser::TMinusAssign ||
           text == CParser::TSlashAssign || text == CParser::TAsteriskAssign || text == CParser::TPowerAssign ||
           text == CParser::TAndAssign || text == CParser::TOrAssign;
}

bool IsCompareSign(const char* text)
{
    return text == CParser::TAnd || text == CParser::TOr || text == CParser::TEqual || text == CParser::TNotEqual ||
           text == CParser::TLess || text == CParser::TLessEqual || text == CParser::TGreater ||
           text == CParser::TGreaterEqual;
}

} // namespace

uint CCompiler::CompareOf(uint kind)
{
    switch (kind) {
    case VT_FLOAT:
        return OP_CMPF;
    case VT_VECTOR:
        return OP_CMPV;
    case VT_STRING:
        return OP_CMPS;
    default:
        return OP_CMPI;
    }
}

Variable* CCompiler::ZeroOf(uint kind)
{
    switch (kind) {
    case VT_FLOAT:
        return m_pContext->GetSharedFloat(false);
    case VT_VECTOR:
        return m_pContext->GetSharedZeroVector();
    case VT_STRING:
        return m_pContext->GetSharedEmptyString();
    default:
        return m_pContext->GetSharedInt(0);
    }
}

// ---------------------------------------------------------------------------
// Conditions

int CCompiler::NextCondition(int mode) const
{
    const TToken* token = Token();
    if (!token || token->type != TT_SYMBOL)
        return -1;
    if (token->text == CParser::TRBracket || (mode == CMD_FOR && token->text == CParser::TSeparator))
        return 0;
    if (token->text == CParser::TAndAnd)
        return 1;
    if (token->text == CParser::TOrOr)
        return 2;
    return -1;
}

bool CCompiler::ParseConditions(int mode)
{
    Scope* scope = BeginScope(mode == CMD_WHILE || mode == CMD_FOR ? SCOPE_LOOP : SCOPE_IF);
    for (;;) {
        const bool negate = SkipToken(CParser::TExclamation);
        Variable* left = ParseRVariable(nullptr);
        if (!left)
            return false;
        if (left->kind == VT_VOID) {
            Error("%s", VoidConditionError);
            return false;
        }
        int next = NextCondition(mode);
        uint compare = CompareOf(left->kind);
        uint branch = OP_BEQ;
        Variable* right = nullptr;
        if (next >= 0) {
            // A bare value holds when it is not zero.
            right = ZeroOf(left->kind);
        } else {
            const TToken* token = Token();
            if (!token) {
                Error("%s", CParser::UnexpEolError);
                return false;
            }
            const char* sign = token->text;
            if (token->type != TT_SYMBOL || !IsCompareSign(sign)) {
                Error(CompareError, sign);
                return false;
            }
            m_pName = sign;
            m_pParser->NextToken(false);
            VarType* type = left->GetType();
            right = ParseRValue(GetRegister(type), nullptr, 0, true);
            if (!right)
                return false;
            if (right->kind == VT_VOID) {
                Error("%s", VoidConditionError);
                return false;
            }
            if (right->GetType() != type && right->kind != left->kind) {
                Variable model;
                model.SetType(type);
                Variable* converted = DoConversion(&model, nullptr, right, nullptr, false, true);
                if (!converted) {
                    if (!Failed())
                        Error(IncParmError, sign);
                    return false;
                }
                right = converted;
            }
            if (sign == CParser::TAnd || sign == CParser::TOr) {
                compare = sign == CParser::TAnd ? OP_ANDI : OP_ORI;
                branch = OP_BEQ;
            } else {
                branch = FindSign(sign, left->kind);
            }
            next = NextCondition(mode);
            if (next < 0) {
                Error(CParser::GarbageError, TokenText());
                return false;
            }
        }
        // The list a term's branch goes to, and when it is taken.
        uint list = 0;
        if (mode != CMD_WAIT) {
            if (next == 2) {
                branch = Negate(branch);
                list = 1;
            }
        } else if (next == 1) {
            list = 1;
        } else {
            branch = Negate(branch);
        }
        if (negate)
            branch = Negate(branch);

        const bool decided = m_iOptimization > 1 && IsCompileConst(left) && IsCompileConst(right) &&
                             (left->kind == VT_INT || left->kind == VT_FLOAT) && right->kind == left->kind;
        if (decided) {
            if (BranchTaken(branch, FlagsOfCompare(right, left, compare))) {
                const uint at = m_iWrite;
                AddStat(OP_JUMP);
                if (!AddJump(scope, list, at))
                    return false;
            }
        } else {
            if (compare == OP_ANDI || compare == OP_ORI) {
                FreeRegister(left);
                FreeRegister(right);
                Emit(compare, right, left, GetRegister(m_pContext->GetIntType()));
            } else {
                Emit(compare, right, left, nullptr);
            }
            const uint at = m_iWrite;
            AddStat(branch);
            if (!AddJump(scope, list, at))
                return false;
        }
        if ((mode != CMD_WAIT && next == 2) || (mode == CMD_WAIT && next == 1))
            PatchJumps(scope, 0, m_iWrite); // the next alternative starts here
        if (next != 0) {
            m_pParser->NextToken(false);
            FreeAllRegisters();
            m_PendingResults.Clear();
            continue;
        }
        if (IsToken(CParser::TRBracket))
            m_pParser->NextToken(false);
        PatchJumps(scope, 1, m_iWrite); // the body starts here
        return !Failed();
    }
}

bool CCompiler::ParseIf(int code)
{
    m_pParser->NextToken(false);
    if (!Expect(CParser::TLBracket))
        return false;
    return ParseConditions(code);
}

bool CCompiler::ParseElse()
{
    Scope* scope = GetScope();
    if (m_iScopeOverflow || m_iDepth == 0 || scope->kind != SCOPE_IF) {
        Error("%s", ElseError);
        return false;
    }
    m_pParser->NextToken(false);
    // The if part ends by jumping over the else part.
    const uint at = m_iWrite;
    AddStat(OP_JUMP);
    PatchJumps(scope, 0, m_iWrite);
    scope->kind = SCOPE_ELSE;
    scope->numStats = 0;
    return AddJump(scope, 0, at);
}

// ---------------------------------------------------------------------------
// Loops and switch

bool CCompiler::ParseFor()
{
    m_pParser->NextToken(false);
    if (!Expect(CParser::TLBracket))
        return false;
    // init
    if (!IsToken(CParser::TSeparator)) {
        const int type = IsType();
        if (type < 0)
            return false;
        if (type > 0) {
            if (!ParseVarDef(VARDEF_VARIABLE, true, m_pType, m_iVarFlags, 0))
                return false;
        } else if (!ParseEquation(false)) {
            return false;
        }
    }
    if (!Expect(CParser::TSeparator))
        return false;
    FreeAllRegisters();
    m_PendingResults.Clear();
    // The condition is compiled after the step: skip it for now.
    const int condition = m_pParser->GetCurrentToken();
    int depth = 0;
    while (!m_pParser->EndOfLine() && !(depth == 0 && IsToken(CParser::TSeparator))) {
        if (IsToken(CParser::TLBracket))
            ++depth;
        else if (IsToken(CParser::TRBracket))
            --depth;
        m_pParser->NextToken(false);
    }
    if (!Expect(CParser::TSeparator))
        return false;
    // step: jumped over on the way in, run before every later test
    int step = -1;
    if (!SkipToken(CParser::TRBracket)) {
        const uint over = m_iWrite;
        AddStat(OP_JUMP);
        step = static_cast<int>(m_iWrite);
        if (!ParseEquation(true))
            return false;
        if (!Expect(CParser::TRBracket))
            return false;
        PatchJump(over, m_iWrite);
        FreeAllRegisters();
        m_PendingResults.Clear();
    }
    const int body = m_pParser->GetCurrentToken();
    m_pParser->CurrentToken(condition);
    Scope* scope = nullptr;
    if (IsToken(CParser::TSeparator)) {
        scope = BeginScope(SCOPE_LOOP);
    } else {
        if (!ParseConditions(CMD_FOR))
            return false;
        scope = GetScope();
    }
    if (step >= 0)
        scope->loopStart = static_cast<uint>(step);
    if (!Expect(CParser::TSeparator))
        return false;
    m_pParser->CurrentToken(body);
    return true;
}

bool CCompiler::ParseSwitch()
{
    m_pParser->NextToken(false);
    if (!Expect(CParser::TLBracket))
        return false;
    Variable* operand = ParseRVariable(nullptr);
    if (!operand)
        return false;
    if (!Expect(CParser::TRBracket))
        return false;
    // Every case compares with the operand: one that a register, a shared
    // result or a register-held instance holds is copied where the body
    // cannot take it over.
    const RefVar* ref = GetRefVar(operand);
    if (IsRegister(operand) || !operand->name || operand == m_pContext->GetVoid() ||
        (ref && IsRegister(ref->holder))) {
        VarType* type = operand->GetType();
        Variable* copy =
            type ? m_pModule->AllocVariable(type, operand->kind == VT_VECTOR ? 0 : 1, true, 0) : nullptr;
        if (!copy) {
            Error("%s", ModuleFullError);
            return false;
        }
        if (!Store(copy, nullptr, operand))
            return false;
        operand = copy;
    }
    BeginScope(SCOPE_SWITCH)->aux = operand;
    return true;
}

bool CCompiler::ParseCase()
{
    Scope* scope = FindScope(0);
    if (!scope || scope->kind != SCOPE_SWITCH || !scope->aux) {
        Error("%s", BreakContError);
        return false;
    }
    m_pParser->NextToken(false);
    Variable* operand = scope->aux;
    VarType* type = operand->GetType();
    // A case that does not match jumps to the next case's code.
    const uint start = m_iWrite;
    Variable* value = ParseRVariable(type);
    if (!value)
        return false;
    Variable model;
    model.SetType(type);
    Variable* converted = DoConversion(&model, nullptr, value, nullptr, false, false);
    if (!converted) {
        if (!Failed())
            Error(IncParmError, "");
        return false;
    }
    if (!Expect(CParser::TDoubleDot))
        return false;
    PatchJumps(scope, 0, start);
    Emit(CompareOf(operand->kind), converted, operand, nullptr);
    const uint at = m_iWrite;
    AddStat(OP_BNE);
    return AddJump(scope, 0, at);
}

bool CCompiler::ParseDefault()
{
    Scope* scope = FindScope(0);
    if (!scope || scope->kind != SCOPE_SWITCH) {
        Error("%s", BreakContError);
        return false;
    }
    m_pParser->NextToken(false);
    if (!Expect(CParser::TDoubleDot))
        return false;
    PatchJumps(scope, 0, m_iWrite);
    return true;
}

bool CCompiler::ParseBreakContinue(int code)
{
    m_pParser->NextToken(false);
    Scope* scope = FindScope(code == CMD_BREAK ? 0 : static_cast<uint>(SCOPE_LOOP));
    if (!scope) {
        Error("%s", BreakContError);
        return false;
    }
    const uint at = m_iWrite;
    AddStat(OP_JUMP);
    if (code == CMD_BREAK)
        return AddBreakRef(scope, at);
    PatchJump(at, scope->loopStart);
    return true;
}

// ---------------------------------------------------------------------------
// Return, waiting, delete, clamp, debug

bool CCompiler::ParseReturn()
{
    m_pParser->NextToken(false);
    Variable* result = m_pCurrentFunction->GetReturnVariable();
    if (result && result != m_pContext->GetVoid()) {
        if (m_pParser->EndOfLine()) {
            // The line ends where the value should be: both are said.
            const bool reported = m_pParser->HasErrors();
            Error("%s", CParser::UnexpEolError);
            if (!reported)
                m_pParser->LError("%s", NotRetValueError);
            return false;
        }
        if (IsToken(CParser::TSeparator)) {
            Error("%s", NotRetValueError);
            return false;
        }
        if (!ParseRValue(result, nullptr, 0, false))
            return false;
    }
    SkipToken(CParser::TSeparator);
    if (!m_pParser->EndOfLine()) {
        Error(CParser::GarbageError, TokenText());
        return false;
    }
    AddStat(OP_RTS);
    return true;
}

bool CCompiler::ParseWait()
{
    m_pParser->NextToken(false);
    if (!Expect(CParser::TLBracket))
        return false;
    const uint start = m_iWrite;
    MarkTarget(start);
    const uint depth = m_iDepth;
    if (!ParseConditions(CMD_WAIT)) {
        // The condition's scope ends with the statement.
        if (m_iDepth > depth)
            EndScope();
        return false;
    }
    BeforeCall(m_pCurrentFunction);
    AddStat(OP_WAIT);
    AfterCall(m_pCurrentFunction);
    const uint back = m_iWrite;
    AddStat(OP_JUMP);
    PatchJump(back, start);
    CloseJumpScope();
    return true;
}

bool CCompiler::ParseSleep()
{
    m_pParser->NextToken(false);
    if (!Expect(CParser::TLBracket))
        return false;
    Variable* time = m_pModule->AllocVariable(m_pContext->GetFloatType(), 1, true, 0);
    if (!time) {
        Error("%s", ModuleFullError);
        return false;
    }
    if (!ParseRValue(time, nullptr, 0, false))
        return false;
    if (!Expect(CParser::TRBracket))
        return false;
    BeforeCall(m_pCurrentFunction);
    SetParm(AddStat(OP_WAIT), 1, time);
    AfterCall(m_pCurrentFunction);
    return true;
}

bool CCompiler::ParseDelete()
{
    m_pParser->NextToken(false);
    Variable* sub = nullptr;
    Variable* operand = ParseVariable(nullptr, sub, true);
    if (!operand)
        return false;
    Variable* array = nullptr;
    if (sub) {
        array = operand;
        operand = ReadElement(array, sub, m_iSubscripts);
        if (!operand)
            return false;
    }
    if (operand->kind != VT_CLASS) {
        Error(IncParmError, "on delete");
        return false;
    }
    // An element is cleared before its instance goes, so that the array
    // never holds a deleted instance.
    if (array && !Store(array, sub, m_pContext->GetSharedInt(0)))
        return false;
    const auto* cls = static_cast<const Class*>(operand->GetType());
    const uint index = cls ? cls->GetDestructor() : 0;
    const Funct* destructor = index && index <= cls->GetNumMethods() ? cls->GetMethod(index - 1) : nullptr;
    BeforeCall(nullptr);
    SetParm(AddStat(OP_DELETE), 1, operand);
    AfterCall(nullptr);
    if (destructor && destructor->IsFlagSet(FF_PRIVATE)) {
        Error(MethodIsPrivate, destructor->GetName() ? destructor->GetName() : "");
        return false;
    }
    SkipToken(CParser::TSeparator);
    return true;
}

bool CCompiler::ParseClamp()
{
    m_pParser->NextToken(false);
    Variable* sub = nullptr;
    Variable* variable = ParseVariable(nullptr, sub, false);
    if (!variable)
        return false;
    const uint kind = variable->kind;
    if (sub || variable->IsPtr() || (kind != VT_INT && kind != VT_FLOAT)) {
        Error(IncParmError, NameOf(variable));
        return false;
    }
    VarType* type = variable->GetType();
    if (!Expect(CParser::TLess))
        return false;
    Variable* minimum = ReadAs(type, ParseRVariable(type));
    if (!minimum || !Expect(CParser::TComma)) {
        m_bRes = false;
        return false;
    }
    Variable* maximum = ReadAs(type, ParseRVariable(type));
    if (!maximum || !Expect(CParser::TGreater)) {
        m_bRes = false;
        return false;
    }
    Emit(kind == VT_INT ? OP_CLAMPI : OP_CLAMPF, minimum, maximum, variable);
    SkipToken(CParser::TSeparator);
    if (!m_pParser->EndOfLine()) {
        Error(CParser::GarbageError, TokenText());
        return false;
    }
    return true;
}

bool CCompiler::ParseDebug()
{
    m_pParser->NextToken(false);
    DebugInfo* info = m_pModule->GetDebugInfo();
    const TLine* line = m_pParser->GetCurrentLine();
    if (!info || !line)
        return true;
    const int module = line->module;
    const char* file = module >= 0 && module < m_pParser->GetNumModules() ? m_pParser->GetModule(module)->name : "";
    const int entry = info->AddDebugLine(file, line->line, m_iWrite * CODE_WORD);
    const uint index = static_cast<uint>(entry) - m_pCurrentFunction->GetFirstLine();
    if (entry < 0 || index > LINE_INDEX_MASK) {
        Error(DebugLineLimitError, static_cast<uint>(LINE_INDEX_MASK));
        return false;
    }
    Stat* stat = AddStat(OP_LINE);
    if (stat)
        stat->header = Stat::MakeHeader(OP_LINE, stat->Length(), static_cast<int>(index | LINE_BREAKPOINT));
    return true;
}

// ---------------------------------------------------------------------------
// Assignments and expression statements

bool CCompiler::ParseEquation(bool inFor)
{
    // The statement's assignment sign, if it has one (in a "for" step the
    // statement ends at the header's ")").
    const TLine* line = m_pParser->GetCurrentLine();
    const char* found = nullptr;
    int depth = 0;
    int end = line ? line->numTokens : 0;
    for (int i = m_pParser->GetCurrentToken(); i < end && !found; ++i) {
        const TToken* token = m_pParser->GetToken(i);
        if (token->type != TT_SYMBOL)
            continue;
        if (token->text == CParser::TSeparator)
            end = i;
        else if (inFor && token->text == CParser::TLBracket)
            ++depth;
        else if (inFor && token->text == CParser::TRBracket && depth-- == 0)
            end = i;
        else if (IsAssignSign(token->text))
            found = token->text;
    }
    Variable* sub = nullptr;
    Variable* target = ParseVariable(nullptr, sub, false);
    if (!found || !target)
        return target != nullptr;
    const uint subscripts = m_iSubscripts;
    if (target->flags & (VF_CONST | VF_PROTECTED)) {
        Error(ConstModifyError, NameOf(target));
        return false;
    }
    if (!IsToken(found)) {
        Error(CParser::GarbageError, TokenText());
        return false;
    }
    m_pParser->NextToken(false);
    if (found == CParser::TAssign)
        return ParseRValue(target, sub, subscripts, false) != nullptr;

    if (sub) {
        Error("%s", CompoundArrayError);
        return false;
    }
    VarType* type = target->GetType();
    const uint opcode = FindSign(found, target->kind);
    if (!opcode || !type) {
        Error(InternalError, "qlr_scriptcompiler", __LINE__);
        return false;
    }
    // One token up to the end of the statement is the value itself.
    const int at = m_pParser->GetCurrentToken();
    const bool single = at < line->numTokens &&
                        (at + 1 == line->numTokens || m_pParser->GetToken(at + 1)->text == CParser::TSeparator ||
                         (inFor && m_pParser->GetToken(at + 1)->text == CParser::TRBracket));
    Variable* value = nullptr;
    if (m_iOptimization >= 1 && single)
        value = ReadAs(type, ParseRVariable(type));
    else
        value = ParseRValue(GetRegister(type), nullptr, 0, true);
    if (!value)
        return false;
    if ((target->IsPtr() && target->kind != VT_VECTOR) || (value->IsPtr() && value->kind != VT_VECTOR)) {
        Error("%s", MixedArithmetic);
        return false;
    }
    Emit(opcode, target, value, target);
    FreeRegister(value);
    return true;
}

void CCompiler::ParseRunTimeValue(Variable* variable, bool list)
{
    if (!list) {
        ParseRValue(variable, nullptr, 0, false);
        return;
    }
    // "{" values "}", perhaps over several lines: each value goes to the
    // element an int register counts through.
    m_pParser->NextToken(false);
    Variable* index = GetRegister(m_pContext->GetIntType());
    SetParm(AddStat(OP_IMOVE), 2, index);
    m_bValueList = true;
    ParseValues(variable, index);
    m_bValueList = false;
}

void CCompiler::ParseValues(Variable* variable, Variable* index)
{
    const bool vector = variable->kind == VT_VECTOR;
    const uint capacity = vector ? variable->ArraySize() / 3 : variable->ArraySize();
    uint count = 0;
    bool value = true;
    while (!Failed()) {
        if (m_pParser->EndOfLine()) {
            if (!m_pParser->NextLine(true)) {
                m_bRes = false;
                return;
            }
            continue;
        }
        if (SkipToken(CParser::TRCurly))
            return;
        if (!value) {
            if (!SkipToken(CParser::TComma)) {
                Error("%s", CParser::ParmParseError);
                return;
            }
            value = true;
            continue;
        }
        if (count >= capacity) {
            Error("%s", TooManyValsError);
            return;
        }
        if (vector) {
            // Each value of a vector list is a whole vector.
            Variable* element = ParseRValue(GetRegister(variable->GetType()), nullptr, 0, true);
            if (!element || !Store(variable, index, element))
                return;
        } else if (!ParseRValue(variable, index, 1, false)) {
            return;
        }
        SetParm(AddStat(OP_INC), 1, index);
        ++count;
        value = false;
    }
}

} // namespace qlr
