// The compiler driver: the statement loop, the scope stack and its closing
// rules, the code buffer, labels and gotos, the end of a function, and the
// error reports. Declarations are in qlr_scriptcompilerdecl.cpp.
#include "script/qlr_scriptcompiler.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "files/qlr_tparser.h"
#include "script/qlr_debuginfo.h"
#include "script/qlr_scriptlisting.h"

namespace qlr {

CParser* CCompiler::m_pParser = nullptr;
bool CCompiler::m_bRes = false;
uint CCompiler::m_iSLen[OP_COUNT];
bool CCompiler::m_bInitialized = false;

const char CCompiler::NotInBlockError[] = "Unknown type or code outside function";
const char CCompiler::BlockError[] = "Block { } error";
const char CCompiler::CrashError[] = "Compiler crashed";
const char CCompiler::BadVarError[] = "Bad type '%s'";
const char CCompiler::ClassRefError[] = "Only class ref is supported. Not '%s'";
const char CCompiler::TypeNameError[] = "Variable name already used as type name";
const char CCompiler::MultVarError[] = "Multiple declaration of variable '%s'";
const char CCompiler::AddVarError[] = "Can't create variable '%s'";
const char CCompiler::LocalVarError[] = "Local variable '%s' outside function";
const char CCompiler::InitVarError[] = "Can't initialize class variable";
const char CCompiler::TooManyValsError[] = "Too many values";
const char CCompiler::ArraySizeError[] = "Wrong array size";
const char CCompiler::TypeMismatchError[] = "Variable '%s' type mismatch";
const char CCompiler::ClassExistsError[] = "Class '%s' already exists";
const char CCompiler::ExtendsError[] = "Can't inherit class '%s'";
const char CCompiler::DestructorError[] = "Destructor '%s' must not have parameters";
const char CCompiler::FuncNotCompError[] = "Overloaded function '%s' not compatible";
const char CCompiler::MultDecError[] = "Multiple declaration of function '%s'";
const char CCompiler::HasBodyError[] = "Function '%s' already has body";
const char CCompiler::UndefinedFunction[] = "Undefined function '%s'";
const char CCompiler::NativeBodyError[] = "Script function cannot be native";
const char CCompiler::DefaultParmError[] = "Misplaced non-default parameter %s";
const char CCompiler::LocalArrayError[] = "Cannot declare local[] variable '%s' as function parameter";
const char CCompiler::TooMuchParmError[] = "Too much parameters";
const char CCompiler::ParmError[] = "Not enough parameters";
const char CCompiler::ProtoError[] = "Prototype error '%s'";
const char CCompiler::MethodIsPrivate[] = "Method '%s' is private";
const char CCompiler::CtorCallError[] = "Cannot call constructor or destructor '%s' method directly!";
const char CCompiler::ThreadNativeError[] = "Cannot create thread out of non-script function '%s'";
const char CCompiler::ThreadNameError[] = "Expected thread function name";
const char CCompiler::NoClassError[] = "Can't find class %s";
const char CCompiler::NotVarError[] = "Can't find variable '%s'";
const char CCompiler::NotClassPtrError[] = "Variable '%s' is not a class pointer";
const char CCompiler::ThisError[] = "'this' or 'super' outside class is not valid";
const char CCompiler::ThisStaticError[] = "'this' or 'super' intside static method is not valid";
const char CCompiler::TokenError[] = "Unexpected token '%s'";
const char CCompiler::OperatorError[] = "Unknown operator '%s'";
const char CCompiler::IncParmError[] = "Incompatible parameter '%s'";
const char CCompiler::UnrelatedError[] = "Types '%s' and '%s' are unrelated";
const char CCompiler::NullAssignError[] = "Only NULL assignment to class pointer is allowed";
const char CCompiler::TempRefError[] = "Cannot assign reference to temporal variable to '%s&'";
const char CCompiler::MixedArithmetic[] = "Mixed value and array";
const char CCompiler::NegArrayError[] = "TEMP_ERROR: nesmis pouzivat '-' pred polem";
const char CCompiler::IncArrayError[] = "TEMP_ERROR: nesmis pouzivat '--/++' na poli";
const char CCompiler::CompoundArrayError[] = "TEMP_ERROR: nepouzivej += atd. na poli";
const char CCompiler::SubscriptError[] = "Subscript out of range on variable %s";
const char CCompiler::ConstModifyError[] = "Trying to modify write protected variable '%s'";
const char CCompiler::InternalError[] = "Internal compiler error %s : %d";
const char CCompiler::ComplexError[] = "Formula too complex";
const char CCompiler::TooManyBreaksError[] = "Too much breaks per scope";
const char CCompiler::BreakContError[] = "Misplaced break/case/continue";
const char CCompiler::ElseError[] = "Misplaced ELSE";
const char CCompiler::DupLabelError[] = "Duplicate label '%s'";
const char CCompiler::Reference2Error[] = "GOTO '%s' without label";
const char CCompiler::NotRetValueError[] = "Function must return value";
const char CCompiler::VoidConditionError[] = "Can't condition 'void' type";
const char CCompiler::CompareError[] = "Expected compare operator but got this '%s'";
const char CCompiler::CodeSizeError[] = "Function too long: more than %u code words";
const char CCompiler::CodeLengthError[] = "Function too long: more than %u bytes of code";
const char CCompiler::LabelLimitError[] = "Too many labels and gotos: more than %u in one function";
const char CCompiler::ScopeLimitError[] = "Scopes nested too deep: more than %u";
const char CCompiler::NestingLimitError[] = "Expression nested too deep: more than %u operands";
const char CCompiler::RefLimitError[] = "Too many member references: more than %u in one function";
const char CCompiler::ModuleFullError[] = "Script module memory exhausted";

namespace {

struct KeywordDef {
    const char* text;
    int code;
};

const KeywordDef kKeywords[] = {
    {"if", CCompiler::CMD_IF},           {"else", CCompiler::CMD_ELSE},
    {"break", CCompiler::CMD_BREAK},     {"continue", CCompiler::CMD_CONTINUE},
    {"switch", CCompiler::CMD_SWITCH},   {"case", CCompiler::CMD_CASE},
    {"default", CCompiler::CMD_DEFAULT}, {"goto", CCompiler::CMD_GOTO},
    {"return", CCompiler::CMD_RETURN},   {"proto", CCompiler::CMD_PROTO},
    {"class", CCompiler::CMD_CLASS},     {"delete", CCompiler::CMD_DELETE},
    {"clamp", CCompiler::CMD_CLAMP},     {"for", CCompiler::CMD_FOR},
    {"while", CCompiler::CMD_WHILE},     {"debug", CCompiler::CMD_DEBUG},
    {"typedef", CCompiler::CMD_TYPEDEF}, {"cache", CCompiler::CMD_CACHE},
    {"Wait", CCompiler::CMD_WAIT},       {"Sleep", CCompiler::CMD_SLEEP},
};

// The scope kinds whose statements may be code.
bool TakesStatements(uint kind)
{
    return kind == CCompiler::SCOPE_BLOCK || kind == CCompiler::SCOPE_IF || kind == CCompiler::SCOPE_ELSE ||
           kind == CCompiler::SCOPE_LOOP || kind == CCompiler::SCOPE_SWITCH;
}

// The lengths in bytes of the statements whose writer gives none.
void InitStatLengths(uint* lengths)
{
    for (uint op = 0; op < OP_COUNT; ++op) {
        uint words = 0;
        if (op == OP_WAIT || op == OP_DELETE || op == OP_INC || op == OP_DEC || (op >= OP_PUSH && op <= OP_POPV))
            words = 2;
        else if (op == OP_JUMP || (op >= OP_TCALL && op <= OP_NCALLI) || op == OP_ICALL || op == OP_RTS ||
                 (op >= OP_BGE && op <= OP_BNE) || op == OP_LINE)
            words = 1;
        else if (op == OP_NEW || op == OP_IMOVE)
            words = 3;
        else if (op > OP_NONE3 && op < OP_NONE4)
            words = 3;
        else if (op > OP_NONE4)
            words = 4;
        lengths[op] = words * CODE_WORD;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Construction

CCompiler::CCompiler()
{
    std::memset(m_Labels, 0, sizeof m_Labels);
    std::memset(m_Breaks, 0, sizeof m_Breaks);
    std::memset(m_Code, 0, sizeof m_Code);
    std::memset(m_Scratch, 0, sizeof m_Scratch);
    std::memset(m_Scopes, 0, sizeof m_Scopes);
    std::memset(&m_ScratchScope, 0, sizeof m_ScratchScope);
    for (RefVar& ref : m_RefVars) {
        ref.copy = Variable();
        ref.holder = nullptr;
        ref.member = nullptr;
    }
    if (!m_bInitialized) {
        InitStatLengths(m_iSLen);
        m_bInitialized = true;
    }
    for (const KeywordDef& keyword : kKeywords)
        m_Keywords.Insert(keyword.text, keyword.code);
}

CCompiler::~CCompiler() = default;

// ---------------------------------------------------------------------------
// The calling sequence

void CCompiler::Begin(ScriptContext* context, ScriptModule* module, const char* listingName)
{
    m_iNumLabels = 0;
    m_bRes = true;
    m_pPendingLine = nullptr;
    // The parser's sign tokens may have been made again since the last
    // compilation.
    std::fill(std::begin(m_SignAnswers), std::end(m_SignAnswers), SignAnswer{});
    m_pContext = context;
    m_pModule = module ? module : context;
    m_pParser = nullptr;
    StaticBuffer* buffer = m_pModule ? m_pModule->GetStaticBuffer() : nullptr;
    m_iMark = buffer ? buffer->Allocated() : 0;
    m_iStatements = 0;
    m_iCodeBytes = 0;
    if (m_pModule && !m_pModule->GetDebugInfo())
        m_pModule->SetDebugInfo(new DebugInfo());
    m_iDebugModule = -1;

    std::memset(&m_Scopes[0], 0, sizeof m_Scopes[0]);
    m_iDepth = 0;
    m_iScopeOverflow = 0;
    m_iNumBreaks = 0;
    m_iNumRefVars = 0;
    m_pCurrentFunction = nullptr;
    m_pCurrentClass = nullptr;
    m_bClassEntered = false;
    m_pName = nullptr;
    ForgetWords();
    m_CallRefIndex.Clear();
    m_iCallRefsIndexed = 0;
    m_bCallRefIndexPartial = false;
    if (m_pContext) {
        m_pRegistersLow = m_pRegistersHigh = nullptr;
        for (int kind = 0; kind < ScriptContext::REG_KINDS; ++kind) {
            const Variable* first = m_pContext->GetRegister(static_cast<ScriptContext::RegisterKind>(kind), 0);
            const Variable* end = first + ScriptContext::NUM_REGISTERS;
            m_pRegisterBase[kind] = first;
            if (!m_pRegistersLow || first < m_pRegistersLow)
                m_pRegistersLow = first;
            if (!m_pRegistersHigh || end > m_pRegistersHigh)
                m_pRegistersHigh = end;
        }
        ResetRegisters();
        SetThisType(nullptr);
    }
    if (m_bListing)
        m_bListing = m_pModule && listingName && ScriptListing::Init(this, listingName);
}

bool CCompiler::CompileFragment(CParser* parser, Class* cls)
{
    if (!parser || parser->GetNumLines() == 0)
        return true;
    if (!m_pContext || !m_pModule || !m_pModule->GetStaticBuffer()) {
        m_bRes = false;
        return false;
    }
    CMutex& mutex = m_pContext->GetMutex();
    mutex.Lock();
    Class* savedClass = m_pCurrentClass;
    VarType* savedThis = m_pContext->GetThis()->GetType();
    m_pCurrentClass = cls;
    SetThisType(cls);
    m_pCurrentFunction = nullptr;
    m_pParser = parser;
    m_iDebugModule = -1;
    ForgetWords();
    ResetRegisters();
    parser->ClearErrors();
    parser->BeginLine(0);
    try {
        for (;;) {
            if (parser->HasErrors()) {
                m_bRes = false;
                parser->ClearErrors();
                if (!parser->NextLine(false))
                    break;
                continue;
            }
            if (parser->EndOfLine()) {
                if (!parser->NextLine(false))
                    break;
                continue;
            }
            const TLine* line = parser->GetCurrentLine();
            const int token = parser->GetCurrentToken();
            Statement();
            // A statement takes at least one token or reports an error:
            // anything else would not move on.
            if (!parser->HasErrors() && line == parser->GetCurrentLine() && token == parser->GetCurrentToken())
                Error(CParser::GarbageError, TokenText());
        }
        if (parser->HasErrors())
            m_bRes = false;
        CloseOpenScopes();
    } catch (...) {
        parser->BeginLine(parser->GetNumLines());
        parser->ClearErrors();
        Error("%s", CrashError);
    }
    m_pCurrentClass = savedClass;
    SetThisType(savedThis);
    mutex.Unlock();
    return m_bRes;
}

void CCompiler::End()
{
    if (m_pParser) {
        m_pParser->BeginLine(m_pParser->GetNumLines());
        m_pParser = nullptr;
    }
    if (m_pModule) {
        m_pModule->Stats().statements += m_iStatements;
        m_pModule->Stats().codeSize += m_iCodeBytes;
    }
    if (m_pContext)
        SetThisType(nullptr);
    if (m_bListing)
        ScriptListing::Close();
}

bool CCompiler::Compile(CParser* parser, ScriptContext* context, ScriptModule* module, const char* listingName)
{
    Begin(context, module, listingName);
    const bool result = CompileFragment(parser, nullptr);
    End();
    return result;
}

// ---------------------------------------------------------------------------
// The statement loop

void CCompiler::Statement()
{
    m_PendingResults.Clear();
    m_pPendingLine = m_pParser->GetCurrentLine();
    FreeAllRegisters();
    m_iNesting = 0;
    m_pLastHolder = nullptr;
    m_iLastMethod = 0;

    int code = KeywordOfToken();
    if (code != CMD_ELSE) {
        ApplyClosingRules();
        if (Failed())
            return;
    }
    if (IsToken(CParser::TRCurly)) {
        CloseBlock();
        return;
    }
    if (IsToken(CParser::TLCurly)) {
        m_pParser->NextToken(false);
        BeginScope(SCOPE_BLOCK);
        return;
    }
    ++GetScope()->numStats;

    for (;;) {
        switch (code) {
        case CMD_PROTO:
            ParseProto();
            break;
        case CMD_TYPEDEF:
            ParseTypeDef();
            break;
        case CMD_CLASS:
            if (m_iDepth == 0) {
                ParseClassDef();
                break;
            }
            [[fallthrough]];
        default: {
            const int type = IsType();
            if (type < 0)
                return;
            if (type > 0) {
                if (IsFunctionDef()) {
                    ParseFunctionDef(m_pType, m_iFunctFlags);
                } else {
                    const int mode = m_pCurrentClass && !m_pCurrentFunction ? VARDEF_MEMBER : VARDEF_VARIABLE;
                    ParseVarDef(mode, true, m_pType, m_iVarFlags, 0);
                }
                break;
            }
            if (!m_pCurrentFunction || m_iScopeOverflow || !TakesStatements(GetScope()->kind)) {
                Error("%s", NotInBlockError);
                return;
            }
            if (code == CMD_NONE && ParseLabel()) {
                // The statement goes on after the label, within the scope
                // it was counted in.
                if (Failed() || m_pParser->EndOfLine() || IsToken(CParser::TLCurly) || IsToken(CParser::TRCurly))
                    return;
                code = KeywordOfToken();
                continue;
            }
            ParseStatementForm(code);
            break;
        }
        }
        break;
    }
    if (!Failed())
        SkipToken(CParser::TSeparator);
}

int CCompiler::KeywordOfToken() const
{
    if (!IsNameToken())
        return CMD_NONE;
    WordEntry* entry = WordEntryOf(Token());
    if (entry && entry->keyword)
        return entry->keyword - 1;
    int code = CMD_NONE;
    m_Keywords.Find(TokenText(), code);
    if (entry)
        entry->keyword = code + 1;
    return code;
}

void CCompiler::ParseStatementForm(int code)
{
    switch (code) {
    case CMD_IF:
    case CMD_WHILE:
        ParseIf(code);
        return;
    case CMD_ELSE:
        ParseElse();
        return;
    case CMD_FOR:
        ParseFor();
        return;
    case CMD_SWITCH:
        ParseSwitch();
        return;
    case CMD_CASE:
        ParseCase();
        return;
    case CMD_DEFAULT:
        ParseDefault();
        return;
    case CMD_BREAK:
    case CMD_CONTINUE:
        ParseBreakContinue(code);
        return;
    case CMD_GOTO:
        ParseGoto();
        return;
    case CMD_RETURN:
        ParseReturn();
        return;
    case CMD_DELETE:
        ParseDelete();
        return;
    case CMD_CLAMP:
        ParseClamp();
        return;
    case CMD_DEBUG:
        ParseDebug();
        return;
    case CMD_CACHE:
        ParseCache();
        return;
    case CMD_WAIT:
        ParseWait();
        return;
    case CMD_SLEEP:
        ParseSleep();
        return;
    default:
        ParseEquation(false);
        return;
    }
}

void CCompiler::ApplyClosingRules()
{
    if (m_iScopeOverflow)
        return;
    const Scope* scope = GetScope();
    if ((scope->kind == SCOPE_IF || scope->kind == SCOPE_ELSE) && scope->numStats)
        CloseJumpScope();
    scope = GetScope();
    if ((scope->kind == SCOPE_LOOP || scope->kind == SCOPE_SWITCH) && scope->numStats) {
        if (scope->kind == SCOPE_LOOP) {
            const uint at = m_iWrite;
            if (AddStat(OP_JUMP) == StatAt(at))
                PatchJump(at, scope->loopStart);
        }
        CloseJumpScope();
    }
}

void CCompiler::CloseBlock()
{
    m_pParser->NextToken(false);
    if (m_iScopeOverflow) {
        --m_iScopeOverflow;
        return;
    }
    Scope* scope = GetScope();
    if (m_iDepth == 0 || scope->kind != SCOPE_BLOCK) {
        Error("%s", BlockError);
        return;
    }
    const uint statements = scope->numStats;
    EndScope();
    scope = GetScope();
    // A block is a statement of the scope around it, an empty one too: an
    // if or a loop whose body is "{ }" is complete.
    scope->numStats += statements ? statements : 1;
    if (scope->kind == SCOPE_FUNCTION) {
        ParseEndOfFunc();
    } else if (scope->kind == SCOPE_CLASS) {
        if (m_pCurrentClass)
            CheckClassCompatibility(m_pCurrentClass);
        EndScope();
        m_pCurrentClass = nullptr;
        m_pCurrentFunction = nullptr;
        SetThisType(nullptr);
        SkipToken(CParser::TSeparator);
    }
}

void CCompiler::CloseOpenScopes()
{
    if (m_iDepth == 0 && m_iScopeOverflow == 0)
        return;
    Error("%s", CParser::UnexpEofError);
    if (m_pCurrentFunction) {
        // A function whose body never closed keeps no code and no lines.
        if (DebugInfo* info = m_pModule->GetDebugInfo())
            info->RemoveLines(m_pCurrentFunction->GetFirstLine());
        m_pCurrentFunction = nullptr;
    }
    if (m_bClassEntered) {
        m_pCurrentClass = m_pEnteredFrom;
        m_bClassEntered = false;
    }
    m_iDepth = 0;
    m_iScopeOverflow = 0;
    m_iNumBreaks = 0;
    m_iNumLabels = 0;
}

// ---------------------------------------------------------------------------
// Errors and tokens

void CCompiler::Error(const char* format, ...)
{
    m_bRes = false;
    // One message per line: the rest of the line is skipped anyway.
    if (!m_pParser || m_pParser->HasErrors())
        return;
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    m_pParser->LError("%s", text);
}

void CCompiler::ErrorOnLine(int line, const char* format, const char* argument)
{
    m_bRes = false;
    if (!m_pParser || line < 0 || line >= m_pParser->GetNumLines())
        return;
    const TLine* current = m_pParser->GetCurrentLine();
    const int token = m_pParser->GetCurrentToken();
    const bool failed = m_pParser->HasErrors();
    const int index = current ? static_cast<int>(current - m_pParser->GetLine(0)) : m_pParser->GetNumLines();
    m_pParser->BeginLine(line);
    char text[1024];
    std::snprintf(text, sizeof text, format, argument);
    m_pParser->LError("%s", text);
    m_pParser->BeginLine(index);
    m_pParser->CurrentToken(token);
    if (!failed)
        m_pParser->ClearErrors();
}

void CCompiler::LimitError(bool& reported, const char* format, uint limit)
{
    m_bRes = false;
    if (reported)
        return;
    reported = true;
    Error(format, limit);
}

bool CCompiler::ExpectName()
{
    if (IsNameToken())
        return true;
    Error("%s", CParser::ParmParseError);
    return false;
}

bool CCompiler::SkipToken(const char* sign)
{
    if (!IsToken(sign))
        return false;
    m_pParser->NextToken(false);
    return true;
}

bool CCompiler::Expect(const char* sign)
{
    if (Failed())
        return false;
    if (m_pParser->AssertToken(sign))
        return true;
    m_bRes = false;
    return false;
}

// ---------------------------------------------------------------------------
// Scopes

CCompiler::Scope* CCompiler::BeginScope(uint kind)
{
    if (m_iScopeOverflow || m_iDepth + 1 >= MAX_SCOPES) {
        if (!m_iScopeOverflow)
            Error(ScopeLimitError, MAX_SCOPES);
        ++m_iScopeOverflow;
        std::memset(&m_ScratchScope, 0, sizeof m_ScratchScope);
        m_ScratchScope.kind = kind;
        return &m_ScratchScope;
    }
    Scope* scope = &m_Scopes[++m_iDepth];
    std::memset(scope, 0, sizeof *scope);
    scope->kind = kind;
    scope->loopStart = m_iWrite;
    if (kind == SCOPE_LOOP)
        MarkTarget(m_iWrite);
    return scope;
}

void CCompiler::EndScope()
{
    if (m_iDepth > 0)
        --m_iDepth;
}

CCompiler::Scope* CCompiler::FindScope(uint kind)
{
    for (uint i = m_iDepth; i > 0; --i) {
        Scope* scope = &m_Scopes[i];
        if (scope->kind == SCOPE_FUNCTION)
            break;
        if (kind == 0 ? (scope->kind == SCOPE_LOOP || scope->kind == SCOPE_SWITCH) : scope->kind == kind)
            return scope;
    }
    return nullptr;
}

bool CCompiler::AddJump(Scope* scope, uint list, uint position)
{
    if (scope->numJumps[list] >= MAX_PENDING_JUMPS) {
        Error("%s", ComplexError);
        return false;
    }
    scope->jumps[list][scope->numJumps[list]++] = position;
    return true;
}

void CCompiler::PatchJumps(Scope* scope, uint list, uint target)
{
    for (uint i = 0; i < scope->numJumps[list]; ++i)
        PatchJump(scope->jumps[list][i], target);
    scope->numJumps[list] = 0;
}

bool CCompiler::AddBreakRef(Scope* scope, uint position)
{
    if (m_iNumBreaks >= MAX_BREAKS) {
        Error("%s", TooManyBreaksError);
        return false;
    }
    if (scope->numBreaks == 0)
        scope->firstBreak = m_iNumBreaks;
    m_Breaks[m_iNumBreaks++] = position;
    ++scope->numBreaks;
    return true;
}

void CCompiler::CloseJumpScope()
{
    Scope* scope = GetScope();
    PatchJumps(scope, 0, m_iWrite);
    for (uint i = 0; i < scope->numBreaks; ++i)
        PatchJump(m_Breaks[scope->firstBreak + i], m_iWrite);
    if (scope->numBreaks)
        m_iNumBreaks = scope->firstBreak;
    EndScope();
}

// ---------------------------------------------------------------------------
// Code

[[gnu::noinline]] void CCompiler::FlushDebugLine()
{
    if (!m_pPendingLine || !m_pParser)
        return;
    DebugInfo* info = m_pModule->GetDebugInfo();
    const int module = m_pPendingLine->module;
    if (info && module >= 0 && module < m_pParser->GetNumModules()) {
        if (module != m_iDebugModule) {
            m_iDebugFile = info->FileIndex(m_pParser->GetModule(module)->name);
            m_iDebugModule = m_iDebugFile >= 0 ? module : -1;
        }
        info->AddDebugLine(m_iDebugFile, m_pPendingLine->line, m_iWrite * CODE_WORD);
    }
    m_pPendingLine = nullptr;
}

Stat* CCompiler::AddStat(uint opcode, uint length)
{
    // The line entry is written by a call of its own, once a line: the
    // statement itself needs no registers saved.
    if (m_pPendingLine && opcode != OP_LINE)
        FlushDebugLine();
    if (opcode == OP_NOP)
        return nullptr;
    uint bytes = length ? length : GetStatLength(opcode);
    if (bytes < CODE_WORD)
        bytes = CODE_WORD;
    if (bytes > 0xFF)
        bytes = 0xFF & ~(CODE_WORD - 1);
    const uint words = bytes / CODE_WORD;
    if (m_bCodeFull || m_iWrite + words > MAX_STATS) {
        LimitError(m_bCodeFull, CodeSizeError, MAX_STATS);
        std::memset(m_Scratch, 0, sizeof m_Scratch);
        m_Scratch[0] = Stat::MakeHeader(opcode, bytes, 0);
        return reinterpret_cast<Stat*>(m_Scratch);
    }
    CodeWord* at = &m_Code[m_iWrite];
    at[0] = Stat::MakeHeader(opcode, bytes, 0);
    // Most statements take three or four words: written one by one rather
    // than through a call.
    switch (words) {
    default:
        for (uint i = 4; i < words; ++i)
            at[i] = 0;
        [[fallthrough]];
    case 4:
        at[3] = 0;
        [[fallthrough]];
    case 3:
        at[2] = 0;
        [[fallthrough]];
    case 2:
        at[1] = 0;
        [[fallthrough]];
    case 1:
        break;
    }
    m_iLastStat = static_cast<int>(m_iWrite);
    m_iWrite += words;
    ++m_iStatements;
    return reinterpret_cast<Stat*>(at);
}

void CCompiler::PatchJump(uint position, uint target)
{
    if (position >= MAX_STATS)
        return;
    const int distance = static_cast<int>(target) - static_cast<int>(position);
    if (distance < INT16_MIN || distance > INT16_MAX) {
        Error(BranchLimitError, static_cast<int>(INT16_MAX));
        return;
    }
    MarkTarget(target);
    CodeWord& header = m_Code[position];
    header = (header & 0xFFFF) | (static_cast<CodeWord>(static_cast<uint16_t>(distance)) << 16);
}

bool CCompiler::AddLabel(uint kind, uint position, int line, const char* name)
{
    if (m_iNumLabels >= MAX_LABELS) {
        LimitError(m_bLabelsFull, LabelLimitError, MAX_LABELS);
        return false;
    }
    m_Labels[m_iNumLabels++] = Label{kind, position, line, name};
    if (kind == Label::LABEL)
        MarkTarget(position);
    return true;
}

bool CCompiler::ParseLabel()
{
    if (!IsNameToken())
        return false;
    const int index = m_pParser->GetCurrentToken();
    const TLine* line = m_pParser->GetCurrentLine();
    if (index + 1 >= line->numTokens || m_pParser->GetToken(index + 1)->text != CParser::TDoubleDot)
        return false;
    const char* name = TokenText();
    for (uint i = 0; i < m_iNumLabels; ++i) {
        const Label& label = m_Labels[i];
        if (label.kind == Label::LABEL && std::strcmp(label.name, name) == 0) {
            Error(DupLabelError, name);
            break;
        }
    }
    AddLabel(Label::LABEL, m_iWrite, -1, name);
    if (Failed())
        return true;
    m_pParser->NextToken(false);
    m_pParser->NextToken(false);
    return true;
}

void CCompiler::ParseGoto()
{
    m_pParser->NextToken(false);
    if (m_pParser->EndOfLine()) {
        Error("%s", CParser::UnexpEolError);
        return;
    }
    const char* name = TokenText();
    const uint at = m_iWrite;
    const TLine* line = m_pParser->GetCurrentLine();
    if (AddStat(OP_JUMP) == StatAt(at))
        AddLabel(Label::GOTO, at, static_cast<int>(line - m_pParser->GetLine(0)), name);
    if (!Failed())
        m_pParser->NextToken(false);
}

bool CCompiler::ParseEndOfFunc()
{
    Funct* function = m_pCurrentFunction;
    bool ok = true;
    for (uint i = 0; i < m_iNumLabels; ++i) {
        const Label& jump = m_Labels[i];
        if (jump.kind != Label::GOTO)
            continue;
        const Label* target = nullptr;
        for (uint j = 0; j < m_iNumLabels && !target; ++j) {
            if (m_Labels[j].kind == Label::LABEL && std::strcmp(m_Labels[j].name, jump.name) == 0)
                target = &m_Labels[j];
        }
        if (target) {
            PatchJump(jump.position, target->position);
        } else {
            ErrorOnLine(jump.line, Reference2Error, jump.name);
            ok = false;
        }
    }
    m_iNumLabels = 0;
    AddStat(OP_RTS);

    DebugInfo* info = m_pModule->GetDebugInfo();
    const uint bytes = m_iWrite * CODE_WORD;
    const Stat* code = nullptr;
    if (function && !m_bCodeFull) {
        if (bytes > MAX_CODE_BYTES)
            Error(CodeLengthError, MAX_CODE_BYTES);
        else
            code = CopyCode(bytes);
    }
    if (function && code) {
        function->SetCode(code, bytes);
        m_iCodeBytes += bytes;
        if (info) {
            const auto base = reinterpret_cast<std::uintptr_t>(m_pModule->GetStaticBuffer()->GetData());
            info->RebaseLines(function->GetFirstLine(),
                              static_cast<uint>(reinterpret_cast<std::uintptr_t>(code) - base));
        }
        if (m_bListing && m_bRes)
            ListFunction(code, bytes);
    } else {
        ok = false;
        if (function && info)
            info->RemoveLines(function->GetFirstLine());
    }

    EndScope();
    m_pCurrentFunction = nullptr;
    if (m_bClassEntered) {
        m_pCurrentClass = m_pEnteredFrom;
        m_bClassEntered = false;
        SetThisType(m_pCurrentClass);
    }
    return ok;
}

const Stat* CCompiler::CopyCode(uint bytes)
{
    StaticBuffer* buffer = m_pModule->GetStaticBuffer();
    auto* raw = buffer ? static_cast<char*>(buffer->AllocData(bytes + CODE_WORD)) : nullptr;
    if (!raw) {
        Error("%s", ModuleFullError);
        return nullptr;
    }
    auto at = reinterpret_cast<std::uintptr_t>(raw);
    at = (at + CODE_WORD - 1) & ~static_cast<std::uintptr_t>(CODE_WORD - 1);
    std::memcpy(reinterpret_cast<void*>(at), m_Code, bytes);
    return reinterpret_cast<const Stat*>(at);
}

void CCompiler::ListFunction(const Stat* code, uint bytes)
{
    ScriptListing::Add(m_pCurrentClass, m_pCurrentFunction);
    const DebugInfo* info = m_pModule->GetDebugInfo();
    const auto base = reinterpret_cast<std::uintptr_t>(m_pModule->GetStaticBuffer()->GetData());
    const char* end = reinterpret_cast<const char*>(code) + bytes;
    for (const char* at = reinterpret_cast<const char*>(code); at < end;) {
        const auto* stat = reinterpret_cast<const Stat*>(at);
        if (info) {
            const int line =
                info->GetExactLineByOffset(static_cast<uint>(reinterpret_cast<std::uintptr_t>(at) - base));
            if (line >= 0)
                ScriptListing::AddSourceLine(static_cast<uint>(line));
        }
        ScriptListing::Add(stat);
        const uint fixed = Stat::FixedWords(stat->Opcode());
        const uint length = fixed ? fixed * CODE_WORD : stat->Length();
        if (length < CODE_WORD)
            break;
        at += length;
    }
}

// ---------------------------------------------------------------------------
// Registers

void CCompiler::FreeAllRegisters()
{
    // A class register takes its type when it is handed out and the generic
    // class type again when it is freed: only those still out are retyped.
    const uint out = m_iRegisters[ScriptContext::REG_CLASS];
    for (uint16_t& mask : m_iRegisters)
        mask = 0;
    VarType* generic = m_pContext->GetClassType();
    if (!generic || !out)
        return;
    Variable* registers = m_pContext->GetRegister(ScriptContext::REG_CLASS, 0);
    for (int i = 0; i < ScriptContext::NUM_REGISTERS; ++i)
        if (out & (1u << i))
            registers[i].SetType(generic);
}

void CCompiler::ResetRegisters()
{
    // Another compile may have left any of them typed.
    for (uint16_t& mask : m_iRegisters)
        mask = 0xFFFF;
    FreeAllRegisters();
}

void CCompiler::SetThisType(VarType* type)
{
    VarType* generic = m_pContext->GetClassType();
    if (!type)
        type = generic;
    if (type)
        m_pContext->GetThis()->SetType(type);
}

} // namespace qlr
