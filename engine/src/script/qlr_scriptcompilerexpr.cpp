// The compiler's expressions: operands and their encoding, the registers,
// the conversions between types, the operators and constant folding,
// subscripts, member references and chains, casts, sizeof, increments and
// negation. Expressions have no precedence: operands are combined from left
// to right, every step in the destination's type.
#include <climits>
#include <cstdint>
#include <cstring>

#include "files/qlr_tparser.h"
#include "script/qlr_scriptcompiler.h"

namespace qlr {

const char CCompiler::ModuleRefLimitError[] = "Too many member references: more than %u in one module";
const char CCompiler::CallRefLimitError[] = "Too many call references: more than %u in one module";
const char CCompiler::BranchLimitError[] = "Branch too far: more than %d code words";
const char CCompiler::DebugLineLimitError[] = "Too many lines for debug: line index above %u in one function";

namespace {

// How a conversion row is restricted beyond its kinds.
enum Rule : uint {
    RULE_NONE,
    RULE_NULL,       // only the constant 0
    RULE_NAMED,      // the source must be a named variable
    RULE_EXPLICIT,   // casts and conditions only
    RULE_NULL_ARRAY, // only the constant 0, into an array
};

constexpr uint ANY = 0;

struct ConversionRow {
    uint destination; // kind, ANY for every kind
    uint source;
    bool destinationSub;
    bool sourceSub;
    uint opcode;
    bool readsIntoRegister;
    uint rule;
};

// Searched in order; the first row whose kinds and subscript marks match
// (and whose rule holds) decides.
const ConversionRow kConversions[] = {
    {VT_FLOAT, VT_INT, false, false, OP_CITF, true, RULE_NONE},
    {VT_INT, VT_FLOAT, false, false, OP_CFTI, true, RULE_NONE},
    {VT_INT, VT_INT, false, false, OP_MOVE, false, RULE_NONE},
    {VT_FLOAT, VT_FLOAT, false, false, OP_MOVE, false, RULE_NONE},
    {VT_STRING, VT_STRING, false, false, OP_MOVES, false, RULE_NONE},
    {VT_VECTOR, VT_VECTOR, false, false, OP_MOVEV, false, RULE_NONE},
    {VT_CLASS, VT_CLASS, false, false, OP_MOVE, false, RULE_NONE},
    {VT_CLASSREF, VT_CLASSREF, false, false, OP_MOVE, false, RULE_NAMED},
    {VT_CLASS, VT_INT, false, false, OP_MOVE, false, RULE_NULL},
    {VT_CLASS, VT_CLASSREF, false, false, OP_MOVEFR, true, RULE_NAMED},
    {VT_CLASSREF, VT_CLASS, false, false, OP_MOVETR, true, RULE_NAMED},
    {11, 11, false, false, OP_MOVE, false, RULE_NONE},
    {12, 12, false, false, OP_MOVE, false, RULE_NONE},
    {13, 13, false, false, OP_MOVE, false, RULE_NONE},
    {14, 14, false, false, OP_MOVE, false, RULE_NONE},
    {15, 15, false, false, OP_MOVE, false, RULE_NONE},
    {16, 16, false, false, OP_MOVE, false, RULE_NONE},
    {17, 17, false, false, OP_MOVE, false, RULE_NONE},
    {18, 18, false, false, OP_MOVE, false, RULE_NONE},
    {VT_FUNC, VT_INT, false, false, OP_MOVE, false, RULE_NONE},
    {VT_FUNC, VT_FUNC, false, false, OP_MOVE, false, RULE_NONE},
    {VT_INT, VT_CLASS, false, false, OP_MOVE, true, RULE_EXPLICIT},
    {VT_INT, VT_INT, false, true, OP_FFV, true, RULE_NONE},
    {VT_INT, VT_INT, true, false, OP_FTV, true, RULE_NONE},
    {VT_FLOAT, VT_FLOAT, false, true, OP_FFV, true, RULE_NONE},
    {VT_FLOAT, VT_FLOAT, true, false, OP_FTV, true, RULE_NONE},
    {VT_FLOAT, VT_VECTOR, false, true, OP_FFV, true, RULE_NONE},
    {VT_VECTOR, VT_FLOAT, true, false, OP_FTV, true, RULE_NONE},
    {ANY, ANY, false, true, OP_CFV, true, RULE_NONE},
    {ANY, ANY, true, false, OP_CTV, true, RULE_NONE},
    {VT_STRING, VT_INT, false, false, OP_MOVE, false, RULE_NULL_ARRAY},
};

constexpr uint kNumConversions = sizeof kConversions / sizeof kConversions[0];
constexpr uint kKinds = VT_HANDLE_LAST + 1;

// The first row a search for the kinds and subscript marks can match; rows
// before it cannot.
uint FirstConversion(uint destination, uint source, bool destinationSub, bool sourceSub)
{
    struct Table {
        unsigned char first[kKinds][kKinds][2][2];
        Table()
        {
            for (uint d = 0; d < kKinds; ++d)
                for (uint s = 0; s < kKinds; ++s)
                    for (uint ds = 0; ds < 2; ++ds)
                        for (uint ss = 0; ss < 2; ++ss) {
                            uint i = 0;
                            while (i < kNumConversions) {
                                const ConversionRow& r = kConversions[i];
                                if ((r.destination == ANY || r.destination == d) &&
                                    (r.source == ANY || r.source == s) && r.destinationSub == (ds != 0) &&
                                    r.sourceSub == (ss != 0))
                                    break;
                                ++i;
                            }
                            first[d][s][ds][ss] = static_cast<unsigned char>(i);
                        }
        }
    };
    static const Table table;
    if (destination >= kKinds || source >= kKinds)
        return 0;
    return table.first[destination][source][destinationSub][sourceSub];
}

// The operator table: sign, kind (ANY for every kind) and instruction. The
// signs are the parser's token constants, read when the table is searched.
struct SignRow {
    const char* const* sign;
    uint kind;
    uint opcode;
};

const SignRow kSigns[] = {
    {&CParser::TAsterisk, VT_INT, OP_MULI},
    {&CParser::TAsterisk, VT_FLOAT, OP_MULF},
    {&CParser::TAsterisk, VT_VECTOR, OP_CROSSV},
    {&CParser::TAsteriskAssign, VT_INT, OP_MULI},
    {&CParser::TAsteriskAssign, VT_FLOAT, OP_MULF},
    {&CParser::TSlash, VT_INT, OP_DIVI},
    {&CParser::TSlash, VT_FLOAT, OP_DIVF},
    {&CParser::TSlashAssign, VT_INT, OP_DIVI},
    {&CParser::TSlashAssign, VT_FLOAT, OP_DIVF},
    {&CParser::TPlus, VT_INT, OP_ADDI},
    {&CParser::TPlus, VT_FLOAT, OP_ADDF},
    {&CParser::TPlus, VT_VECTOR, OP_ADDV},
    {&CParser::TPlus, VT_STRING, OP_ADDS},
    {&CParser::TPlusAssign, VT_INT, OP_ADDI},
    {&CParser::TPlusAssign, VT_FLOAT, OP_ADDF},
    {&CParser::TPlusAssign, VT_VECTOR, OP_ADDV},
    {&CParser::TPlusAssign, VT_STRING, OP_ADDS},
    {&CParser::TMinus, VT_INT, OP_SUBI},
    {&CParser::TMinus, VT_FLOAT, OP_SUBF},
    {&CParser::TMinus, VT_VECTOR, OP_SUBV},
    {&CParser::TMinusAssign, VT_INT, OP_SUBI},
    {&CParser::TMinusAssign, VT_FLOAT, OP_SUBF},
    {&CParser::TMinusAssign, VT_VECTOR, OP_SUBV},
    {&CParser::TPercent, VT_INT, OP_MODI},
    {&CParser::TPower, VT_INT, OP_EORI},
    {&CParser::TPowerAssign, VT_INT, OP_EORI},
    {&CParser::TLShift, VT_INT, OP_LSLI},
    {&CParser::TLShiftAssign, VT_INT, OP_LSLI},
    {&CParser::TRShift, VT_INT, OP_ASRI},
    {&CParser::TRShiftAssign, VT_INT, OP_ASRI},
    {&CParser::TOr, VT_INT, OP_ORI},
    {&CParser::TOrAssign, VT_INT, OP_ORI},
    {&CParser::TAnd, VT_INT, OP_ANDI},
    {&CParser::TAndAssign, VT_INT, OP_ANDI},
    {&CParser::TEqual, ANY, OP_BNE},
    {&CParser::TNotEqual, ANY, OP_BEQ},
    {&CParser::TLess, ANY, OP_BGE},
    {&CParser::TLessEqual, ANY, OP_BGT},
    {&CParser::TGreater, ANY, OP_BLE},
    {&CParser::TGreaterEqual, ANY, OP_BLT},
};

// The signs that join the operands of an expression.
bool IsExpressionSign(const char* text)
{
    return text == CParser::TPlus || text == CParser::TMinus || text == CParser::TAsterisk ||
           text == CParser::TSlash || text == CParser::TPercent || text == CParser::TAnd || text == CParser::TOr ||
           text == CParser::TPower || text == CParser::TLShift || text == CParser::TRShift;
}

int KindOfRegister(uint kind)
{
    switch (kind) {
    case VT_FLOAT:
        return ScriptContext::REG_FLOAT;
    case VT_VECTOR:
        return ScriptContext::REG_VECTOR;
    case VT_STRING:
        return ScriptContext::REG_STRING;
    case VT_CLASS:
        return ScriptContext::REG_CLASS;
    default:
        return ScriptContext::REG_INT;
    }
}

// A Variable standing for a type: the destination of a conversion that
// only reads.
Variable Template(const VarType* type)
{
    Variable t;
    t.SetType(type);
    t.elementCount = 1;
    t.arrayLength = 1;
    return t;
}

inline int WrapInt(long long value)
{
    return static_cast<int>(static_cast<uint32_t>(static_cast<unsigned long long>(value)));
}

} // namespace

// ---------------------------------------------------------------------------
// Statements and operands

void CCompiler::SetParm(Stat* stat, uint operand, const Variable* value, bool raw)
{
    if (!stat || operand < 1 || operand > 3)
        return;
    auto* words = reinterpret_cast<CodeWord*>(stat);
    words[operand] = raw ? reinterpret_cast<CodeWord>(value) : EncodeParm(value);
}

CodeWord CCompiler::EncodeParm(const Variable* variable)
{
    if (!variable)
        return 0;
    if (const RefVar* ref = GetRefVar(variable)) {
        const int index = ref->holder ? m_pModule->AddMemberRef(&ref->holder->value, ref->member) : -1;
        if (index < 0) {
            Error(ModuleRefLimitError, static_cast<uint>(ScriptModule::OPERAND_LIMIT));
            return 0;
        }
        return static_cast<CodeWord>(index);
    }
    return reinterpret_cast<CodeWord>(variable);
}

void CCompiler::Emit(uint opcode, const Variable* a, const Variable* b, const Variable* c)
{
    Stat* stat = AddStat(opcode);
    SetParm(stat, 1, a);
    SetParm(stat, 2, b);
    if (c)
        SetParm(stat, 3, c);
}

Stat* CCompiler::LastStat()
{
    if (m_iLastStat < 0 || m_iTarget == static_cast<int>(m_iWrite))
        return nullptr;
    Stat* last = StatAt(static_cast<uint>(m_iLastStat));
    const uint fixed = Stat::FixedWords(last->Opcode());
    const uint words = fixed ? fixed : last->Length() / CODE_WORD;
    return static_cast<uint>(m_iLastStat) + words == m_iWrite ? last : nullptr;
}

void CCompiler::MarkTarget(uint position)
{
    if (position == m_iWrite)
        m_iTarget = static_cast<int>(position);
}

bool CCompiler::IsRefVar(const Variable* variable) const
{
    return GetRefVar(variable) != nullptr;
}

const CCompiler::RefVar* CCompiler::GetRefVar(const Variable* variable) const
{
    const auto at = reinterpret_cast<std::uintptr_t>(variable);
    const auto base = reinterpret_cast<std::uintptr_t>(&m_RefVars[0]);
    if (at < base || at >= base + m_iNumRefVars * sizeof(RefVar) || (at - base) % sizeof(RefVar) != 0)
        return nullptr;
    return &m_RefVars[(at - base) / sizeof(RefVar)];
}

// ---------------------------------------------------------------------------
// Registers

bool CCompiler::RegisterSlot(const Variable* variable, int& kind, int& index) const
{
    if (variable < m_pRegistersLow || variable >= m_pRegistersHigh)
        return false;
    for (int k = 0; k < ScriptContext::REG_KINDS; ++k) {
        const Variable* first = m_pRegisterBase[k];
        if (variable >= first && variable < first + ScriptContext::NUM_REGISTERS) {
            kind = k;
            index = static_cast<int>(variable - first);
            return true;
        }
    }
    return false;
}

bool CCompiler::IsRegister(const Variable* variable) const
{
    int kind, index;
    return variable && RegisterSlot(variable, kind, index);
}

Variable* CCompiler::GetRegister(VarType* type)
{
    if (!type || type->GetVType() == VT_VOID)
        type = m_pContext->GetIntType();
    const int kind = KindOfRegister(type->GetVType());
    uint16_t& mask = m_iRegisters[kind];
    for (int i = 0; i < ScriptContext::NUM_REGISTERS; ++i) {
        if (mask & (1u << i))
            continue;
        mask = static_cast<uint16_t>(mask | (1u << i));
        Variable* reg = m_pContext->GetRegister(static_cast<ScriptContext::RegisterKind>(kind), i);
        if (kind == ScriptContext::REG_INT || kind == ScriptContext::REG_CLASS)
            reg->SetType(type);
        return reg;
    }
    Error("%s", ComplexError);
    return m_pContext->GetVoid();
}

void CCompiler::FreeRegister(const Variable* variable)
{
    int kind, index;
    if (!variable || !RegisterSlot(variable, kind, index))
        return;
    m_iRegisters[kind] = static_cast<uint16_t>(m_iRegisters[kind] & ~(1u << index));
    if (kind == ScriptContext::REG_CLASS && m_pContext->GetClassType())
        m_pContext->GetRegister(ScriptContext::REG_CLASS, index)->SetType(m_pContext->GetClassType());
}

uint CCompiler::SaveMask()
{
    static const struct {
        int kind;
        uint shift;
    } fields[] = {
        {ScriptContext::REG_INT, SAVE_INT_SHIFT},       {ScriptContext::REG_FLOAT, SAVE_FLOAT_SHIFT},
        {ScriptContext::REG_CLASS, SAVE_CLASS_SHIFT},   {ScriptContext::REG_STRING, SAVE_STRING_SHIFT},
        {ScriptContext::REG_VECTOR, SAVE_VECTOR_SHIFT},
    };
    uint mask = 0;
    for (const auto& field : fields) {
        uint count = 0;
        for (uint bits = m_iRegisters[field.kind]; bits; bits >>= 1)
            ++count;
        // A count has four bits: sixteen live registers of a kind cannot be
        // saved around a call.
        if (count > 15) {
            Error("%s", ComplexError);
            return 0;
        }
        mask |= count << field.shift;
    }
    return mask;
}

// ---------------------------------------------------------------------------
// Types and conversions

bool CCompiler::IsCompileConst(const Variable* variable) const
{
    if (!variable || !variable->IsConst() || variable->IsPtr() || IsRegister(variable) || IsRefVar(variable) ||
        variable == m_pContext->GetVoid())
        return false;
    // A constant parameter holds whatever each call passes.
    return !IsParameter(variable);
}

bool CCompiler::IsParameter(const Variable* variable) const
{
    if (const Funct* f = m_pCurrentFunction) {
        for (uint i = 0; i < f->GetNumParameters() && i < f->GetNumVariables(); ++i) {
            if (f->GetVariable(i) == variable)
                return true;
        }
    }
    return false;
}

VarType* CCompiler::ElementType(const Variable* variable, const Variable* subscript, uint subscripts) const
{
    if (subscript && variable->kind == VT_VECTOR && (variable->arrayLength == 0 || subscripts == 2))
        return m_pContext->GetFloatType();
    VarType* type = variable->GetType();
    return type ? type : m_pContext->GetIntType();
}

bool CCompiler::AreTypesRelated(const VarType* a, const VarType* b) const
{
    if (!a || !b || a->GetVType() != b->GetVType())
        return false;
    if (a->GetVType() != VT_CLASS || a == b)
        return true;
    const auto* ca = static_cast<const Class*>(a);
    const auto* cb = static_cast<const Class*>(b);
    return (ca->GetFlags() & CF_OPEN) || (cb->GetFlags() & CF_OPEN) || ca->IsInherited(cb) || cb->IsInherited(ca) ||
           a == m_pContext->GetClassType();
}

Variable* CCompiler::DoConversion(Variable* destination, Variable* destinationSub, Variable* source,
                                  Variable* sourceSub, bool store, bool explicitConversion)
{
    if (!destination || !source || Failed())
        return nullptr;
    const uint dk = destination->kind;
    const uint sk = source->kind;
    const bool zero = IsCompileConst(source) && sk == VT_INT && source->value.w == 0;
    if (dk == VT_CLASS && sk == VT_CLASS && !AreTypesRelated(destination->GetType(), source->GetType())) {
        const VarType* dt = destination->GetType();
        const VarType* st = source->GetType();
        Error(UnrelatedError, dt && dt->GetName() ? dt->GetName() : "", st && st->GetName() ? st->GetName() : "");
        return nullptr;
    }
    if (dk == VT_CLASS && sk == VT_INT && !destinationSub && !sourceSub && !zero) {
        Error("%s", NullAssignError);
        return nullptr;
    }
    const ConversionRow* row = nullptr;
    const uint first = FirstConversion(dk, sk, destinationSub != nullptr, sourceSub != nullptr);
    for (uint i = first; i < kNumConversions; ++i) {
        const ConversionRow& r = kConversions[i];
        if ((r.destination != ANY && r.destination != dk) || (r.source != ANY && r.source != sk) ||
            r.destinationSub != (destinationSub != nullptr) || r.sourceSub != (sourceSub != nullptr))
            continue;
        if ((r.rule == RULE_EXPLICIT && !explicitConversion) || (r.rule == RULE_NULL && !zero) ||
            (r.rule == RULE_NULL_ARRAY && (!zero || !destination->IsPtr())))
            continue;
        row = &r;
        break;
    }
    if (!row)
        return nullptr;
    if (row->rule == RULE_NAMED && (!source->name || IsRegister(source))) {
        const VarType* named = dk == VT_CLASSREF ? source->GetType() : destination->GetType();
        Error(TempRefError, named && named->GetName() ? named->GetName() : "");
        return nullptr;
    }
    uint opcode = row->opcode;
    const bool subscripted = destinationSub || sourceSub;
    Variable* subscript = destinationSub ? destinationSub : sourceSub;
    const bool constantIndex = subscript && m_iOptimization > 0 && IsCompileConst(subscript) &&
                               subscript->kind == VT_INT && subscript->value.i >= 0 &&
                               subscript->value.i <= 0xFFFF && (opcode == OP_FFV || opcode == OP_FTV);

    if (store) {
        // A single value written over an array's element address would
        // leave it pointing anywhere: only another array (or nothing) may
        // take its place.
        if (!subscripted && destination->IsPtr() && dk != VT_VECTOR && !source->IsPtr() && !zero) {
            Error("%s", MixedArithmetic);
            return nullptr;
        }
        if (subscripted) {
            if (constantIndex) {
                Stat* stat = AddStat(opcode == OP_FFV ? OP_IFV : OP_ITV);
                if (stat)
                    stat->header = Stat::MakeHeader(stat->Opcode(), stat->Length(), subscript->value.i);
                SetParm(stat, 1, source);
                SetParm(stat, 2, destination);
            } else {
                Emit(opcode, source, destination, subscript);
            }
            // The subscript stays reserved: a list of values stores through
            // the same one again.
            FreeRegister(source);
            return destination;
        }
        const bool arrays = destination->IsPtr() && source->IsPtr();
        if (arrays && (opcode == OP_MOVE || opcode == OP_MOVEI || opcode == OP_MOVES ||
                       (opcode == OP_MOVEV && source->arrayLength != 0))) {
            Emit(OP_MOVEA, source, destination, nullptr);
        } else if (opcode == OP_MOVE && dk != VT_CLASS && m_iOptimization > 0 && IsCompileConst(source)) {
            Stat* stat = AddStat(OP_IMOVE);
            if (stat)
                reinterpret_cast<CodeWord*>(stat)[1] = source->value.w;
            SetParm(stat, 2, destination);
        } else {
            Stat* last = opcode == OP_MOVE && m_iOptimization > 2 && IsRegister(source) && !IsRegister(destination)
                             ? LastStat()
                             : nullptr;
            const uint lastOp = last ? last->Opcode() : 0;
            if (last &&
                (lastOp == OP_NEW || lastOp == OP_CITF || lastOp == OP_CFTI || lastOp == OP_SIZEOF ||
                 lastOp == OP_FFV || lastOp == OP_CFV) &&
                last->Word(2) == EncodeParm(source)) {
                // The statement that filled the register writes the
                // destination itself.
                SetParm(last, 2, destination);
            } else {
                Emit(opcode, source, destination, nullptr);
            }
        }
        FreeRegister(source);
        return destination;
    }

    if (!row->readsIntoRegister)
        return source;
    VarType* type = destination->GetType();
    FreeRegister(source);
    FreeRegister(sourceSub);
    Variable* reg = GetRegister(type);
    if (sourceSub) {
        if (constantIndex) {
            Stat* stat = AddStat(OP_IFV);
            if (stat)
                stat->header = Stat::MakeHeader(OP_IFV, stat->Length(), sourceSub->value.i);
            SetParm(stat, 1, source);
            SetParm(stat, 2, reg);
        } else {
            Emit(opcode, source, reg, sourceSub);
        }
    } else {
        Emit(opcode, source, reg, nullptr);
    }
    return reg;
}

const char* CCompiler::NameOf(const Variable* variable) const
{
    if (variable && variable->name && !IsRegister(variable) && variable != m_pContext->GetVoid())
        return variable->name;
    return m_pName ? m_pName : "";
}

Variable* CCompiler::ReadAs(VarType* type, Variable* source, bool explicitConversion)
{
    if (!source || !type)
        return nullptr;
    // A value of the kind itself reads as it is (classes need their
    // relation checked).
    const uint kind = type->GetVType();
    if (source->kind == kind && kind != VT_CLASS && kind != VT_CLASSREF && !Failed())
        return source;
    return ReadConverted(type, source, explicitConversion);
}

[[gnu::noinline]] Variable* CCompiler::ReadConverted(VarType* type, Variable* source, bool explicitConversion)
{
    Variable model = Template(type);
    Variable* result = DoConversion(&model, nullptr, source, nullptr, false, explicitConversion);
    if (!result && !Failed())
        Error(IncParmError, NameOf(source));
    return result;
}

bool CCompiler::Store(Variable* destination, Variable* destinationSub, Variable* source)
{
    if (!destination || !source)
        return false;
    if (DoConversion(destination, destinationSub, source, nullptr, true, false))
        return true;
    if (!Failed())
        Error(IncParmError, NameOf(source));
    return false;
}

Variable* CCompiler::ReadElement(Variable* array, Variable* subscript, uint subscripts)
{
    Variable model = Template(ElementType(array, subscript, subscripts));
    Variable* result = DoConversion(&model, nullptr, array, subscript, false, false);
    if (!result && !Failed())
        Error(IncParmError, NameOf(array));
    return result;
}

// ---------------------------------------------------------------------------
// Operators and folding

uint CCompiler::FindSign(const char* sign, uint kind)
{
    // An expression asks for a few signs over and over: the table is
    // searched once for each sign and kind.
    const auto bits = reinterpret_cast<std::uintptr_t>(sign);
    SignAnswer& answer = m_SignAnswers[((bits >> 2) ^ (bits >> 7) ^ (kind * 7u)) & (kSignAnswers - 1)];
    if (answer.sign == sign && answer.kind == kind && sign)
        return answer.opcode;
    uint opcode = 0;
    for (const SignRow& row : kSigns) {
        if (*row.sign == sign && (row.kind == ANY || row.kind == kind)) {
            opcode = row.opcode;
            break;
        }
    }
    answer = SignAnswer{sign, kind, opcode};
    return opcode;
}

uint CCompiler::Negate(uint opcode)
{
    switch (opcode) {
    case OP_BGE:
        return OP_BLT;
    case OP_BLT:
        return OP_BGE;
    case OP_BGT:
        return OP_BLE;
    case OP_BLE:
        return OP_BGT;
    case OP_BEQ:
        return OP_BNE;
    case OP_BNE:
        return OP_BEQ;
    default:
        return 0;
    }
}

Variable* CCompiler::Compute(uint opcode, VarType*, const Variable* left, const Variable* right)
{
    if (m_iOptimization <= 1 || !IsCompileConst(left) || !IsCompileConst(right))
        return nullptr;
    const bool ints = left->kind == VT_INT && right->kind == VT_INT;
    const bool floats = left->kind == VT_FLOAT && right->kind == VT_FLOAT;
    const long long a = left->value.i;
    const long long b = right->value.i;
    const double x = left->value.f;
    const double y = right->value.f;
    Variable* folded = nullptr;
    switch (opcode) {
    case OP_ADDI:
    case OP_SUBI:
    case OP_MULI:
    case OP_ANDI:
    case OP_ORI:
    case OP_DIVI:
    case OP_MODI: {
        if (!ints)
            return nullptr;
        int value = 0;
        if (opcode == OP_ADDI)
            value = WrapInt(a + b);
        else if (opcode == OP_SUBI)
            value = WrapInt(a - b);
        else if (opcode == OP_MULI)
            value = WrapInt(a * b);
        else if (opcode == OP_ANDI)
            value = static_cast<int>(a & b);
        else if (opcode == OP_ORI)
            value = static_cast<int>(a | b);
        // A zero divisor stays for the run time to report; the smallest int
        // divided by -1 does not fit.
        else if (b == 0 || (opcode == OP_DIVI && b == -1 && a == INT_MIN))
            return nullptr;
        else if (opcode == OP_DIVI)
            value = WrapInt(a / b);
        else
            value = static_cast<int>(a % b);
        folded = m_pModule->AddConstantI(value);
        break;
    }
    case OP_ADDF:
    case OP_SUBF:
    case OP_MULF:
    case OP_DIVF: {
        if (!floats)
            return nullptr;
        double value;
        if (opcode == OP_ADDF)
            value = x + y;
        else if (opcode == OP_SUBF)
            value = x - y;
        else if (opcode == OP_MULF)
            value = x * y;
        else if (y == 0.0)
            return nullptr;
        else
            value = x / y;
        folded = m_pModule->AddConstantF(static_cast<float>(value));
        break;
    }
    default:
        return nullptr;
    }
    if (!folded)
        Error("%s", ModuleFullError);
    return folded;
}

// ---------------------------------------------------------------------------
// Operands

bool CCompiler::EndOfValue() const
{
    const TToken* token = Token();
    if (!token)
        return true;
    const char* t = token->text;
    return token->type == TT_SYMBOL &&
           (t == CParser::TSeparator || t == CParser::TComma || t == CParser::TRBracket ||
            t == CParser::TRSBracket || t == CParser::TOrOr || t == CParser::TAndAnd ||
            (m_bValueList && t == CParser::TRCurly));
}

Variable* CCompiler::LiteralConstant(VarType* expected, const TToken* token)
{
    VarType* type = expected;
    const uint kind = expected->GetVType();
    // Instances, references and function references take a number: the
    // null constant.
    if (kind == VT_CLASS || kind == VT_CLASSREF || kind == VT_FUNC)
        type = m_pContext->GetIntType();
    // A number met again is the constant made the first time: the
    // fragment's tokens keep their texts, and equal numbers share one.
    WordEntry* entry = token->type == TT_NUMBER || token->type == TT_HEXADECIMAL ? WordEntryOf(token) : nullptr;
    if (entry && entry->literalType == type && entry->literal)
        return entry->literal;
    Variable* constant = m_pModule->AddConstant(type, token, true);
    if (entry && constant) {
        entry->literalType = type;
        entry->literal = constant;
    }
    return constant;
}

Variable* CCompiler::FunctionReference(Variable* holder, uint index)
{
    Variable* reference = m_pModule->AllocVariable(m_pContext->GetFuncType(), 2, true, VF_CONST | VF_INLINE);
    if (!reference || !reference->value.p) {
        Error("%s", ModuleFullError);
        return nullptr;
    }
    auto* words = static_cast<CodeWord*>(reference->value.p);
    words[0] = reinterpret_cast<CodeWord>(holder);
    words[1] = index;
    return reference;
}

bool CCompiler::IsCastAhead() const
{
    if (!IsToken(CParser::TLBracket))
        return false;
    const int at = m_pParser->GetCurrentToken();
    const TLine* line = m_pParser->GetCurrentLine();
    if (at + 2 >= line->numTokens)
        return false;
    const TToken* name = m_pParser->GetToken(at + 1);
    return name->type == TT_STRING && m_pParser->GetToken(at + 2)->text == CParser::TRBracket &&
           FindType(name->text);
}

bool CCompiler::IsNameFollowedBy(int offset, const char* sign) const
{
    const int at = m_pParser->GetCurrentToken() + offset;
    const TLine* line = m_pParser->GetCurrentLine();
    return line && at < line->numTokens && m_pParser->GetToken(at)->text == sign;
}

bool CCompiler::IsNameTokenAt(int offset) const
{
    const int at = m_pParser->GetCurrentToken() + offset;
    const TLine* line = m_pParser->GetCurrentLine();
    if (!line || at >= line->numTokens)
        return false;
    const TToken* token = m_pParser->GetToken(at);
    return token->type == TT_STRING && token->text;
}

Variable* CCompiler::ParseVariable(VarType* expected, Variable*& subscript, bool asValue)
{
    if (m_iNesting >= MAX_NESTING) {
        subscript = nullptr;
        Error(NestingLimitError, MAX_NESTING);
        return nullptr;
    }
    ++m_iNesting;
    Variable* v = ParseOneOperand(expected, subscript, asValue);
    --m_iNesting;
    return v;
}

Variable* CCompiler::ParseOneOperand(VarType* expected, Variable*& subscript, bool asValue)
{
    subscript = nullptr;
    m_iSubscripts = 0;
    const TToken* token = Token();
    if (!token) {
        Error("%s", CParser::UnexpEolError);
        return nullptr;
    }
    const char* text = token->text;
    if (token->type == TT_SYMBOL) {
        if (text == CParser::TSizeof)
            return ParseSizeof();
        if (text == CParser::TMinus) {
            m_pParser->NextToken(false);
            return ParseNegation(expected);
        }
        if (text == CParser::TPlusPlus || text == CParser::TMinusMinus) {
            m_pParser->NextToken(false);
            Variable* sub = nullptr;
            Variable* v = ParseVariable(expected, sub, false);
            if (!v)
                return nullptr;
            if (v->kind != VT_INT) {
                Error(OperatorError, text);
                return nullptr;
            }
            if (sub) {
                Error("%s", IncArrayError);
                return nullptr;
            }
            return CompileID(v, v, text == CParser::TPlusPlus);
        }
        if (text == CParser::TLBracket)
            return ParseCast(asValue);
        if (!(text == CParser::TAnd && expected && expected->GetVType() == VT_FUNC)) {
            Error(TokenError, text);
            return nullptr;
        }
        // "&" before a function whose reference is wanted.
        m_pParser->NextToken(false);
        token = Token();
        if (!token) {
            Error("%s", CParser::UnexpEolError);
            return nullptr;
        }
        text = token->text;
    }
    if (token->type != TT_STRING) {
        // A literal: a constant of the expected type.
        m_pName = text;
        if (!expected) {
            Error(NotVarError, text);
            return nullptr;
        }
        Variable* constant = LiteralConstant(expected, token);
        if (!constant) {
            if (!Failed())
                Error(IncParmError, text);
            return nullptr;
        }
        m_pParser->NextToken(false);
        return constant;
    }

    m_pName = text;
    Variable* v = nullptr;
    if (text[0] == 't' && std::strcmp(text, "thread") == 0 && IsNameTokenAt(1)) {
        m_pParser->NextToken(false);
        if (!IsNameFollowedBy(1, CParser::TLBracket)) {
            Error("%s", ThreadNameError);
            return nullptr;
        }
        v = ParseFunctionCall(nullptr, nullptr, true);
    } else if (text[0] == 'n' && std::strcmp(text, "new") == 0 && IsNameTokenAt(1)) {
        m_pParser->NextToken(false);
        Class* cls = m_pModule->FindClass(TokenText());
        if (!cls) {
            Error(NoClassError, TokenText());
            return nullptr;
        }
        v = ParseConstructorCall(cls);
    } else if (IsNameFollowedBy(1, CParser::TLBracket)) {
        v = ParseFunctionCall(nullptr, nullptr, false);
    } else {
        v = FindVariable(text, m_pCurrentFunction, m_pCurrentClass, false);
        if (Failed())
            return nullptr;
        if (!v && expected && expected->GetVType() == VT_FUNC && FindFunction(text, m_pCurrentClass, false))
            v = FunctionReference(m_pLastHolder, m_iLastMethod);
        if (!v) {
            if (!Failed())
                Error(NotVarError, text);
            return nullptr;
        }
        m_pParser->NextToken(false);
    }
    if (!v)
        return nullptr;

    // The postfix chain: subscripts, members, methods, increments.
    uint subscripts = 0;
    for (;;) {
        if (IsToken(CParser::TLSBracket)) {
            if (subscript) {
                Error(SubscriptError, NameOf(v));
                return nullptr;
            }
            subscript = ParseIndex(v, subscripts);
            if (!subscript)
                return nullptr;
            continue;
        }
        if (IsToken(CParser::TDot)) {
            if (subscript) {
                v = ReadElement(v, subscript, subscripts);
                subscript = nullptr;
                subscripts = 0;
                if (!v)
                    return nullptr;
            }
            if (v->kind != VT_CLASS) {
                Error(NotClassPtrError, NameOf(v));
                return nullptr;
            }
            auto* cls = ResolveDeclaredAhead(static_cast<Class*>(v->GetType()));
            // Each step of a chain keeps its instance in a register of its
            // own (saved around the calls that follow), never in a place
            // that another step or a call could take over.
            if (!IsRegister(v) && (IsRefVar(v) || !v->name)) {
                Variable* holder = GetRegister(cls);
                if (!Store(holder, nullptr, v))
                    return nullptr;
                v = holder;
            }
            m_pParser->NextToken(false);
            if (!ExpectName())
                return nullptr;
            const char* name = TokenText();
            m_pName = name;
            if (IsNameFollowedBy(1, CParser::TLBracket)) {
                v = ParseFunctionCall(v, cls, false);
                if (!v)
                    return nullptr;
                continue;
            }
            const char* interned = FindString(name);
            Variable* member = interned && cls ? cls->GetVariable(interned) : nullptr;
            if (member) {
                v = member->IsConst() ? member : AddRefVar(member, v);
                if (!v)
                    return nullptr;
            } else if (expected && expected->GetVType() == VT_FUNC && interned && cls &&
                       cls->GetMethodIndex(interned) >= 0) {
                v = FunctionReference(v, static_cast<uint>(cls->GetMethodIndex(interned)) + 1);
                if (!v)
                    return nullptr;
            } else {
                Error(NotVarError, name);
                return nullptr;
            }
            m_pParser->NextToken(false);
            continue;
        }
        if (IsToken(CParser::TPlusPlus) || IsToken(CParser::TMinusMinus)) {
            const bool increment = IsToken(CParser::TPlusPlus);
            if (subscript) {
                Error("%s", IncArrayError);
                return nullptr;
            }
            v = CompileID(asValue ? nullptr : v, v, increment);
            if (!v)
                return nullptr;
            m_pParser->NextToken(false);
        }
        break;
    }
    m_iSubscripts = subscripts;
    return v;
}

Variable* CCompiler::ParseSizeof()
{
    m_pParser->NextToken(false);
    if (!Expect(CParser::TLBracket))
        return nullptr;
    Variable* sub = nullptr;
    Variable* v = ParseVariable(nullptr, sub, true);
    if (v && sub)
        v = ReadElement(v, sub, m_iSubscripts);
    if (!v)
        return nullptr;
    if (!Expect(CParser::TRBracket))
        return nullptr;
    if (m_iOptimization > 0 && v->IsConst() && !IsRegister(v) && !IsRefVar(v) && !IsParameter(v)) {
        const uint count = v->kind == VT_VECTOR ? v->ArraySize() / 3 : v->ArraySize();
        Variable* constant = m_pModule->AddConstantI(static_cast<int>(count));
        if (!constant)
            Error("%s", ModuleFullError);
        return constant;
    }
    FreeRegister(v);
    Variable* reg = GetRegister(m_pContext->GetIntType());
    Emit(OP_SIZEOF, v, reg, nullptr);
    return reg;
}

Variable* CCompiler::ParseNegation(VarType* expected)
{
    Variable* sub = nullptr;
    Variable* v = ParseVariable(expected, sub, true);
    if (!v)
        return nullptr;
    if (sub) {
        if (v->kind != VT_VECTOR) {
            Error("%s", NegArrayError);
            return nullptr;
        }
        v = ReadElement(v, sub, m_iSubscripts);
        if (!v)
            return nullptr;
    }
    Variable* zero = nullptr;
    uint opcode = 0;
    switch (v->kind) {
    case VT_INT:
        zero = m_pContext->GetSharedInt(0);
        opcode = OP_SUBI;
        break;
    case VT_FLOAT:
        zero = m_pContext->GetSharedFloat(false);
        opcode = OP_SUBF;
        break;
    case VT_VECTOR:
        zero = m_pContext->GetSharedZeroVector();
        opcode = OP_SUBV;
        break;
    default: {
        const VarType* type = v->GetType();
        Error(BadVarError, type && type->GetName() ? type->GetName() : "");
        return nullptr;
    }
    }
    VarType* type = v->GetType();
    FreeRegister(v);
    Variable* reg = GetRegister(type);
    Emit(opcode, zero, v, reg);
    return reg;
}

Variable* CCompiler::ParseCast(bool asValue)
{
    m_pParser->NextToken(false);
    const char* name = TokenText();
    VarType* type = IsNameToken() ? FindType(name) : nullptr;
    if (!type) {
        Error(BadVarError, name);
        return nullptr;
    }
    m_pParser->NextToken(false);
    if (!Expect(CParser::TRBracket))
        return nullptr;
    Variable* sub = nullptr;
    Variable* v = ParseVariable(type, sub, asValue);
    if (v && sub)
        v = ReadElement(v, sub, m_iSubscripts);
    if (!v)
        return nullptr;
    if (v->GetType() == type)
        return v;
    return ReadAs(type, v, true);
}

Variable* CCompiler::ParseRVariable(VarType* expected)
{
    Variable* sub = nullptr;
    Variable* v = ParseVariable(expected, sub, true);
    if (v && sub)
        v = ReadElement(v, sub, m_iSubscripts);
    return v;
}

Variable* CCompiler::ParseIndex(Variable* array, uint& subscripts)
{
    VarType* intType = m_pContext->GetIntType();
    const char* name = NameOf(array);
    Variable* parts[2] = {};
    uint count = 0;
    while (IsToken(CParser::TLSBracket)) {
        if (count == 2) {
            Error(SubscriptError, name);
            return nullptr;
        }
        m_pParser->NextToken(false);
        Variable* v = ParseRVariable(intType);
        if (v && !EndOfValue())
            v = ParseExpression(GetRegister(intType), nullptr, intType, v, true);
        if (v)
            v = ReadAs(intType, v);
        if (!v)
            return nullptr;
        if (!Expect(CParser::TRSBracket))
            return nullptr;
        parts[count++] = v;
    }
    Variable* index = parts[count - 1];
    if (count == 2) {
        // Row-major: the first subscript counts whole rows.
        Variable* row = parts[0];
        const int stride = array->elementCount;
        if (stride != 1) {
            if (m_iOptimization > 1 && IsCompileConst(row)) {
                row = m_pModule->AddConstantI(WrapInt(static_cast<long long>(row->value.i) * stride));
            } else {
                const bool power = stride > 0 && (stride & (stride - 1)) == 0;
                int shift = 0;
                while (power && (1 << shift) < stride)
                    ++shift;
                Variable* factor = m_pModule->AddConstantI(power && m_iOptimization >= 2 ? shift : stride);
                FreeRegister(row);
                Variable* reg = GetRegister(intType);
                Emit(power && m_iOptimization >= 2 ? OP_LSLI : OP_MULI, row, factor, reg);
                row = reg;
            }
            if (!row) {
                Error("%s", ModuleFullError);
                return nullptr;
            }
        }
        if (m_iOptimization > 1 && IsCompileConst(row) && IsCompileConst(index)) {
            index = m_pModule->AddConstantI(WrapInt(static_cast<long long>(row->value.i) + index->value.i));
            if (!index) {
                Error("%s", ModuleFullError);
                return nullptr;
            }
        } else {
            FreeRegister(row);
            FreeRegister(index);
            Variable* reg = GetRegister(intType);
            Emit(OP_ADDI, row, index, reg);
            index = reg;
        }
    }
    if (array->kind == VT_VECTOR && array->arrayLength == 0 && count == 1 && IsCompileConst(index) &&
        index->value.i >= 3) {
        Error(SubscriptError, name);
        return nullptr;
    }
    subscripts = count;
    return index;
}

Variable* CCompiler::CompileID(Variable* destination, Variable* variable, bool increment)
{
    if (!variable)
        return nullptr;
    const uint kind = variable->kind;
    // Stepping an address (a text, a vector's floats, an instance) would
    // leave it pointing anywhere.
    if (kind != VT_INT && kind != VT_FLOAT) {
        Error(OperatorError, increment ? CParser::TPlusPlus : CParser::TMinusMinus);
        return nullptr;
    }
    Variable* result = variable;
    if (!destination) {
        result = GetRegister(variable->GetType());
        if (!Store(result, nullptr, variable))
            return nullptr;
    }
    if (kind == VT_INT) {
        Stat* stat = AddStat(increment ? OP_INC : OP_DEC);
        SetParm(stat, 1, variable);
    } else {
        Emit(increment ? OP_ADDF : OP_SUBF, variable, m_pContext->GetSharedFloat(true), variable);
    }
    return result;
}

// ---------------------------------------------------------------------------
// Expressions

Variable* CCompiler::ParseRValue(Variable* destination, Variable* destinationSub, uint subscripts, bool keep)
{
    if (!destination)
        return nullptr;
    VarType* type = ElementType(destination, destinationSub, subscripts);
    Variable* left = ParseRVariable(type);
    if (!left)
        return nullptr;
    return ParseExpression(destination, destinationSub, type, left, keep);
}

Variable* CCompiler::ParseOperand(VarType* type)
{
    if (IsToken(CParser::TLBracket) && !IsCastAhead()) {
        m_pParser->NextToken(false);
        Variable* value = ParseRValue(GetRegister(type), nullptr, 0, true);
        if (!value)
            return nullptr;
        if (!Expect(CParser::TRBracket))
            return nullptr;
        return value;
    }
    return ParseRVariable(type);
}

namespace {

bool IsArrayValue(const Variable* v)
{
    return v->IsPtr() && v->kind != VT_VECTOR;
}

} // namespace

Variable* CCompiler::ParseExpression(Variable* destination, Variable* destinationSub, VarType* type, Variable* left,
                                     bool keep)
{
    if (!destination || !left || Failed())
        return nullptr;
    const bool keepRegister = keep && !destinationSub && IsRegister(destination);
    for (;;) {
        if (EndOfValue()) {
            // A single operand (or a folded constant).
            if (keepRegister) {
                Variable* value = ReadAs(type, left);
                if (value && value != destination)
                    FreeRegister(destination);
                return value;
            }
            if (destinationSub) {
                left = ReadAs(type, left);
                if (!left)
                    return nullptr;
            }
            return Store(destination, destinationSub, left) ? destination : nullptr;
        }
        const TToken* token = Token();
        const char* sign = token->text;
        if (token->type != TT_SYMBOL || !IsExpressionSign(sign)) {
            Error(CParser::GarbageError, sign);
            return nullptr;
        }
        m_pParser->NextToken(false);
        Variable* right = ParseOperand(type);
        if (!right)
            return nullptr;
        uint opcode = 0;
        const uint kind = type->GetVType();
        if (sign == CParser::TAsterisk && kind == VT_FLOAT && left->kind == VT_VECTOR && right->kind == VT_VECTOR) {
            opcode = OP_DOTV;
        } else if (sign == CParser::TAsterisk && kind == VT_VECTOR && left->kind == VT_VECTOR &&
                   right->kind == VT_FLOAT) {
            opcode = OP_SCALEV;
        } else {
            left = ReadAs(type, left);
            right = left ? ReadAs(type, right) : nullptr;
            if (!left || !right)
                return nullptr;
            opcode = FindSign(sign, kind);
            if (!opcode) {
                Error(OperatorError, sign);
                return nullptr;
            }
        }
        const bool end = EndOfValue();
        if (Variable* folded = Compute(opcode, type, left, right)) {
            left = folded;
            continue;
        }
        if (Failed())
            return nullptr;
        // Arithmetic on an array's element address is meaningless, and
        // writing it would leave the array pointing anywhere.
        if (IsArrayValue(left) || IsArrayValue(right) ||
            (end && !destinationSub && !keepRegister && IsArrayValue(destination))) {
            Error("%s", MixedArithmetic);
            return nullptr;
        }
        FreeRegister(left);
        FreeRegister(right);
        m_PendingResults.Remove(left);
        m_PendingResults.Remove(right);
        if (!end) {
            Variable* reg = GetRegister(type);
            Emit(opcode, left, right, reg);
            left = reg;
            continue;
        }
        const auto one = [this](const Variable* v) {
            return v->kind == VT_INT && IsCompileConst(v) && v->value.i == 1;
        };
        if (!destinationSub && opcode == OP_ADDI &&
            ((left == destination && one(right)) || (right == destination && one(left)))) {
            SetParm(AddStat(OP_INC), 1, destination);
        } else if (!destinationSub && opcode == OP_SUBI && left == destination && one(right)) {
            SetParm(AddStat(OP_DEC), 1, destination);
        } else if (destinationSub) {
            Variable* reg = GetRegister(type);
            Emit(opcode, left, right, reg);
            if (!Store(destination, destinationSub, reg))
                return nullptr;
        } else {
            Emit(opcode, left, right, destination);
        }
        return destination;
    }
}

} // namespace qlr
