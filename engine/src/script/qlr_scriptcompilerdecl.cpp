// The compiler's declarations: types and modifiers, variables with their
// sizes and values, functions and methods with their parameters, classes,
// prototypes, type aliases, and name lookup. Declarations enter the module
// being compiled as they are read, so a later line of the same compilation
// sees them at once. What a word's lookups answered is kept with the word
// (the parser numbers equal words alike): its interned name for the whole
// compilation, its type until this compiler makes or replaces a type, so a
// declaration that adds a type must count that change.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "files/qlr_tparser.h"
#include "script/qlr_debuginfo.h"
#include "script/qlr_scriptcompiler.h"

namespace qlr {

namespace {

struct ModifierDef {
    const char* text;
    ushort variableFlags;
    uint functionFlags;
    uint functionClear;
};

const ModifierDef kModifiers[] = {
    {"const", VF_CONST, 0, 0},
    {"protected", VF_PROTECTED, 0, 0},
    {"local", VF_LOCAL, 0, 0},
    {"static", VF_STATIC, FF_STATIC, 0},
    {"reference", VF_REFERENCE, 0, 0},
    {"owned", VF_OWNED, 0, 0},
    {"out", VF_OUT, 0, 0},
    {"inout", VF_INOUT, 0, 0},
    {"volatile", 0, FF_VOLATILE, 0},
    {"private", 0, FF_PRIVATE, 0},
    {"native", 0, FF_NATIVE, FF_PROTO},
    {"event", 0, FF_EVENT, 0},
};

const ModifierDef* FindModifier(const char* text)
{
    for (const ModifierDef& modifier : kModifiers) {
        if (modifier.text[0] == text[0] && std::strcmp(modifier.text, text) == 0)
            return &modifier;
    }
    return nullptr;
}

// Whether the variable is a single vector (no brackets).
bool IsSingleVector(const Variable* v)
{
    return v->kind == VT_VECTOR && v->arrayLength == 0;
}

uint ResultKind(const Funct* function)
{
    const Variable* result = function->GetReturnVariable();
    return result ? result->kind : static_cast<uint>(VT_VOID);
}

// The Funct of a 1-based method index of the class, or null.
Funct* MethodAt(const Class* cls, uint index)
{
    return index && index <= cls->GetNumMethods() ? cls->GetMethod(index - 1) : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Types and modifiers

int CCompiler::IsType()
{
    m_iFunctFlags = 0;
    m_iVarFlags = 0;
    m_pType = nullptr;
    bool modifiers = false;
    while (IsNameToken()) {
        const ModifierDef* modifier;
        if (WordEntry* entry = WordEntryOf(Token())) {
            if (!entry->modifierKnown) {
                entry->modifier = FindModifier(TokenText());
                entry->modifierKnown = true;
            }
            modifier = static_cast<const ModifierDef*>(entry->modifier);
        } else {
            modifier = FindModifier(TokenText());
        }
        if (!modifier)
            break;
        m_iVarFlags |= modifier->variableFlags;
        m_iFunctFlags = (m_iFunctFlags | modifier->functionFlags) & ~modifier->functionClear;
        modifiers = true;
        m_pParser->NextToken(false);
    }
    if (!IsNameToken()) {
        if (!modifiers)
            return 0;
        Error("%s", CParser::ParmParseError);
        return -1;
    }
    VarType* type = FindType(TokenText());
    if (!type) {
        if (!modifiers)
            return 0;
        Error(BadVarError, TokenText());
        return -1;
    }
    m_pParser->NextToken(false);
    if (IsToken(CParser::TAnd)) {
        if (type->GetVType() != VT_CLASS) {
            Error(ClassRefError, type->GetName());
            return -1;
        }
        type = m_pContext->GetClassRefType();
        m_pParser->NextToken(false);
    }
    m_pType = type;
    return 1;
}

// ---------------------------------------------------------------------------
// Variables

Variable* CCompiler::ParseVarDef(int mode, bool list, VarType* type, uint flags, int)
{
    if (!type) {
        const int found = IsType();
        if (found <= 0) {
            if (found == 0)
                Error("%s", CParser::ParmParseError);
            return nullptr;
        }
        type = m_pType;
        flags = m_iVarFlags;
    }
    const bool compileTime = !m_pCurrentFunction || (flags & VF_CONST) || mode == VARDEF_PARAMETER;
    if (mode == VARDEF_MEMBER)
        flags |= VF_MEMBER;
    const bool vector = type->GetVType() == VT_VECTOR;
    // Parameters of prototypes keep no names.
    const bool named = mode != VARDEF_PARAMETER || (m_pCurrentFunction && m_pCurrentFunction->IsFlagSet(FF_BODY));

    Variable* last = nullptr;
    for (;;) {
        if (!ExpectName())
            return nullptr;
        const char* text = TokenText();
        m_pName = text;
        if (FindType(text)) {
            Error("%s", TypeNameError);
            return nullptr;
        }
        bool member = false;
        const bool classOnly = m_pCurrentClass && !m_pCurrentFunction;
        if (LookupVariable(text, m_pCurrentFunction, m_pCurrentClass, classOnly, member) &&
            !(member && m_pCurrentClass)) {
            Error(MultVarError, text);
            return nullptr;
        }
        if ((flags & VF_LOCAL) && !m_pCurrentFunction) {
            Error(LocalVarError, text);
            return nullptr;
        }
        m_pParser->NextToken(false);

        // Sizes: [N], [] or [N][M].
        uint varFlags = flags;
        int count = vector ? 0 : 1;
        int length = 1;
        bool array = false;
        if (IsToken(CParser::TLSBracket)) {
            m_pParser->NextToken(false);
            array = true;
            varFlags |= VF_INLINE;
            bool empty = false;
            if (IsToken(CParser::TRSBracket)) {
                // No storage of its own; a vector gets one element.
                count = vector ? 1 : 0;
                empty = true;
            } else if (!ParseArraySize(count)) {
                return nullptr;
            }
            if (!m_pParser->AssertToken(CParser::TRSBracket))
                return nullptr;
            if (IsToken(CParser::TLSBracket)) {
                // A vector is already a row of three floats.
                if (vector || empty) {
                    Error("%s", CParser::ParmParseError);
                    return nullptr;
                }
                m_pParser->NextToken(false);
                int columns = 0;
                if (!ParseArraySize(columns) || !m_pParser->AssertToken(CParser::TRSBracket))
                    return nullptr;
                length = count;
                count = columns;
            }
        }

        Variable* variable =
            AddVariable(named ? text : nullptr, type, m_pCurrentFunction, m_pCurrentClass, count, varFlags, length);
        if (!variable) {
            if (!Failed())
                Error(AddVarError, text);
            return nullptr;
        }
        last = variable;

        if (IsToken(CParser::TAssign)) {
            if (mode == VARDEF_MEMBER && !(flags & VF_CONST)) {
                Error("%s", InitVarError);
                return nullptr;
            }
            m_pParser->NextToken(false);
            if (IsToken(CParser::TLCurly)) {
                if (!array) {
                    Error("%s", CParser::ParmParseError);
                    return nullptr;
                }
                if (compileTime)
                    ParseValueList(variable);
                else
                    ParseRunTimeValue(variable, true);
            } else if (compileTime) {
                if (ParseCompileTimeValue(variable, false, 0) && mode == VARDEF_PARAMETER)
                    variable->flags |= VF_DEFAULT;
            } else {
                ParseRunTimeValue(variable, false);
            }
            if (Failed())
                return nullptr;
        }
        if (!list || !IsToken(CParser::TComma))
            break;
        m_pParser->NextToken(false);
    }
    return last;
}

bool CCompiler::ParseArraySize(int& size)
{
    const TToken* token = Token();
    if (!token) {
        Error("%s", CParser::UnexpEolError);
        return false;
    }
    long long value = 0;
    bool known = false;
    if (token->type == TT_NUMBER) {
        value = std::strtoll(token->text, nullptr, 10);
        known = true;
    } else if (token->type == TT_STRING) {
        bool member = false;
        const Variable* constant = LookupVariable(token->text, m_pCurrentFunction, m_pCurrentClass, false, member);
        if (constant && constant->IsConst() && constant->kind == VT_INT && !constant->IsPtr()) {
            value = constant->value.GetInt();
            known = true;
        }
    }
    if (!known) {
        m_pParser->AssertType(TT_NUMBER);
        m_bRes = false;
        return false;
    }
    if (value < 1) {
        Error("%s", ArraySizeError);
        return false;
    }
    size = value > INT_MAX ? INT_MAX : static_cast<int>(value);
    m_pParser->NextToken(false);
    return true;
}

bool CCompiler::ParseValueList(Variable* variable)
{
    m_pParser->NextToken(false); // "{"
    const uint capacity = variable->kind == VT_VECTOR ? variable->ArraySize() / 3 : variable->ArraySize();
    uint count = 0;
    bool value = true; // a value is due next
    for (;;) {
        if (m_pParser->EndOfLine()) {
            // The list may go on over the following lines.
            if (!m_pParser->NextLine(true)) {
                m_bRes = false;
                return false;
            }
            continue;
        }
        if (IsToken(CParser::TRCurly)) {
            m_pParser->NextToken(false);
            return true;
        }
        if (!value) {
            if (!IsToken(CParser::TComma)) {
                Error("%s", CParser::ParmParseError);
                return false;
            }
            m_pParser->NextToken(false);
            value = true;
            continue;
        }
        if (count >= capacity) {
            Error("%s", TooManyValsError);
            return false;
        }
        if (!ParseCompileTimeValue(variable, true, count))
            return false;
        ++count;
        value = false;
    }
}

bool CCompiler::ParseCompileTimeValue(Variable* variable, bool listed, int index)
{
    const TToken* token = Token();
    if (!token) {
        Error("%s", CParser::UnexpEolError);
        return false;
    }
    if (token->type == TT_STRING) {
        const Variable* source = FindVariable(token->text, m_pCurrentFunction, m_pCurrentClass, false);
        if (Failed())
            return false;
        if (!source) {
            Error(NotVarError, token->text);
            return false;
        }
        // A member (other than a constant) has no value before an instance
        // exists, and an array without storage none at all.
        if ((source->memberIndex >= 0 && !source->IsConst()) || (source->IsPtr() && !source->value.p)) {
            Error(IncParmError, token->text);
            return false;
        }
        if (listed) {
            if (!SetElement(variable, static_cast<uint>(index), source, token->text))
                return false;
        } else {
            if (source->kind != variable->kind) {
                Error(IncParmError, token->text);
                return false;
            }
            if (variable->IsPtr() && source->IsPtr()) {
                if (variable->value.p) {
                    const uint to = variable->StorageBytes();
                    const uint from = source->StorageBytes();
                    std::memcpy(variable->value.p, source->value.p, to < from ? to : from);
                } else if (variable->kind != VT_VECTOR) {
                    variable->value = source->value; // an array without storage shares the elements
                }
            } else if (variable->IsPtr() || source->IsPtr()) {
                Error(IncParmError, token->text);
                return false;
            } else {
                variable->value = source->value;
            }
        }
    } else if (!variable->Set(token, &variable->value, listed ? index : 0)) {
        Error("%s", CParser::ParmParseError);
        return false;
    }
    m_pParser->NextToken(false);
    return true;
}

bool CCompiler::SetElement(Variable* variable, uint index, const Variable* source, const char* name)
{
    const uint kind = variable->kind;
    if (!variable->value.p) {
        Error("%s", TooManyValsError);
        return false;
    }
    if (kind == VT_VECTOR) {
        if (source->kind != VT_VECTOR || !source->value.p) {
            Error(IncParmError, name);
            return false;
        }
        std::memcpy(static_cast<float*>(variable->value.p) + 3 * index, source->value.p, 3 * sizeof(float));
        return true;
    }
    if (source->IsPtr()) {
        Error(IncParmError, name);
        return false;
    }
    void* element = variable->ElementAddress(&variable->value, index);
    if (kind == VT_INT && (source->kind == VT_INT || source->kind == VT_FLOAT)) {
        const int v = source->kind == VT_INT ? source->value.i : static_cast<int>(source->value.f);
        std::memcpy(element, &v, sizeof v);
        return true;
    }
    if (kind == VT_FLOAT && (source->kind == VT_INT || source->kind == VT_FLOAT)) {
        const float v = source->kind == VT_FLOAT ? source->value.f : static_cast<float>(source->value.i);
        std::memcpy(element, &v, sizeof v);
        return true;
    }
    if (kind != source->kind) {
        Error(IncParmError, name);
        return false;
    }
    std::memcpy(element, &source->value, sizeof(IVariable));
    return true;
}

Variable* CCompiler::AddVariable(const char* name, VarType* type, Funct* function, Class* cls, int count, uint flags,
                                 int length)
{
    const char* interned = nullptr;
    if (name && !(interned = AddString(name)))
        return nullptr;
    if (!function) {
        if (cls) {
            if (Variable* inherited = interned ? cls->GetVariable(interned) : nullptr) {
                if (inherited->kind != type->GetVType()) {
                    Error(TypeMismatchError, name);
                    return nullptr;
                }
                inherited->SetType(type);
                return inherited;
            }
        } else {
            flags |= VF_GLOBAL;
        }
    }
    const uint64 elements = static_cast<uint64>(count < 1 ? 1 : count) *
                            static_cast<uint64>(length < 1 ? 1 : length) * (type->GetVType() == VT_VECTOR ? 3u : 1u);
    if (elements > MAX_ELEMENTS)
        return nullptr;
    // Members keep their values in each instance; a constant member keeps
    // its value here.
    const bool storage = !(flags & VF_MEMBER) || (flags & VF_CONST);
    Variable* variable = m_pModule->AllocVariable(type, count * length, storage, static_cast<ushort>(flags));
    if (!variable) {
        Error("%s", ModuleFullError);
        return nullptr;
    }
    if (length > 1) {
        variable->elementCount = static_cast<ushort>(count);
        variable->arrayLength = static_cast<ushort>(length);
    }
    variable->name = interned;
    bool added;
    if (function) {
        added = function->AddVariable(variable) >= 0;
    } else if (cls) {
        added = cls->AddVariable(variable);
    } else {
        added = m_pModule->AddVariable(variable);
        ++m_iGlobalChanges;
        if (added)
            ++m_pModule->Stats().globalVariables;
    }
    if (!added) {
        Error("%s", ModuleFullError);
        return nullptr;
    }
    return variable;
}

// ---------------------------------------------------------------------------
// Functions

bool CCompiler::IsFunctionDef() const
{
    if (!IsNameToken())
        return false;
    const int index = m_pParser->GetCurrentToken();
    if (index + 1 >= m_pParser->GetCurrentLine()->numTokens)
        return false;
    const char* next = m_pParser->GetToken(index + 1)->text;
    return next == CParser::TLBracket || next == CParser::TFourDot;
}

bool CCompiler::SkipParameters()
{
    if (!m_pParser->AssertToken(CParser::TLBracket)) {
        m_bRes = false;
        return false;
    }
    while (!m_pParser->EndOfLine()) {
        const bool close = IsToken(CParser::TRBracket);
        m_pParser->NextToken(false);
        if (close)
            return true;
    }
    Error("%s", CParser::UnexpEolError);
    return false;
}

void CCompiler::StartFunction(Funct* function)
{
    m_pCurrentFunction = function;
    m_iWrite = 0;
    m_iLastStat = -1;
    m_iTarget = -1;
    m_iNumLabels = 0;
    m_bCodeFull = false;
    m_bLabelsFull = false;
    m_bRefsFull = false;
    if (const DebugInfo* info = m_pModule->GetDebugInfo())
        function->SetFirstLine(info->GetNumLines());
}

void CCompiler::BeginFunctionBody()
{
    BeginScope(SCOPE_FUNCTION);
    m_iNumRefVars = 0;
    m_iFirstModuleRef = m_pModule->GetNumMemberRefs();
    if (const DebugInfo* info = m_pModule->GetDebugInfo())
        m_pCurrentFunction->SetFirstLine(info->GetNumLines());
    m_pPendingLine = m_pParser->GetCurrentLine();
}

bool CCompiler::ParseFunctParms(VarType* result, Funct* previous)
{
    Funct* function = m_pCurrentFunction;
    if (!function->GetReturnVariable()) {
        Variable* variable =
            result->GetVType() == VT_VOID
                ? m_pContext->GetVoid()
                : m_pModule->AllocVariable(result, result->GetVType() == VT_VECTOR ? 0 : 1, true, 0);
        if (!variable) {
            Error("%s", ModuleFullError);
            return false;
        }
        function->SetReturnVariable(variable);
    }
    if (previous && ResultKind(previous) != static_cast<uint>(result->GetVType())) {
        Error(FuncNotCompError, function->GetName());
        return false;
    }

    uint count = 0;
    bool defaults = false;
    if (SkipToken(CParser::TRBracket)) {
        // No parameters.
    } else {
        for (;;) {
            if (count >= MAX_PARAMETERS) {
                Error("%s", TooMuchParmError);
                return false;
            }
            if (previous && count >= previous->GetNumParameters()) {
                Error(FuncNotCompError, function->GetName());
                return false;
            }
            Variable* parameter = ParseVarDef(VARDEF_PARAMETER, false, nullptr, 0, static_cast<int>(count));
            if (!parameter) {
                m_bRes = false;
                return false;
            }
            const char* name = m_pName ? m_pName : "";
            if ((parameter->flags & VF_LOCAL) && parameter->IsPtr() && !IsSingleVector(parameter)) {
                Error(LocalArrayError, name);
                return false;
            }
            if (parameter->flags & VF_DEFAULT) {
                defaults = true;
            } else if (defaults) {
                Error(DefaultParmError, name);
                return false;
            }
            if (previous) {
                Variable* old = previous->GetVariable(count);
                if (old->kind != parameter->kind || old->flags != parameter->flags) {
                    Error(FuncNotCompError, function->GetName());
                    return false;
                }
                // Calls through the overridden method fill its parameters:
                // the override reads the same Variables.
                if (m_iOptimization != 0 && count < function->GetNumVariables() &&
                    function->GetVariable(count) == parameter) {
                    *old = *parameter;
                    function->SetVariable(count, old);
                }
            }
            ++count;
            if (SkipToken(CParser::TComma))
                continue;
            if (SkipToken(CParser::TRBracket))
                break;
            Error(AddVarError, "");
            return false;
        }
    }
    function->SetNumParameters(count);
    if (previous && count < previous->GetNumParameters()) {
        Error(FuncNotCompError, function->GetName());
        return false;
    }
    return true;
}

void CCompiler::ParseFunctionDef(VarType* result, uint flags)
{
    if (m_pCurrentFunction) {
        Error("%s", CParser::SequenceError);
        return;
    }
    if (flags & (FF_NATIVE | FF_PROTO)) {
        Error("%s", NativeBodyError);
        return;
    }
    const char* text = TokenText();
    m_pName = text;
    const int index = m_pParser->GetCurrentToken();
    if (m_pParser->GetToken(index + 1)->text == CParser::TFourDot) {
        // Class::method: the body of a method declared ahead in its class.
        VarType* type = FindType(text);
        if (!type || type->GetVType() != VT_CLASS) {
            Error(BadVarError, text);
            return;
        }
        auto* cls = static_cast<Class*>(type);
        m_pParser->NextToken(false);
        m_pParser->NextToken(false);
        if (!ExpectName())
            return;
        const char* name = TokenText();
        m_pName = name;
        Funct* method = cls->GetMethod(name);
        if (!method) {
            Error(UndefinedFunction, name);
            return;
        }
        if (method->GetCode() || !method->IsFlagSet(FF_BODY)) {
            Error(HasBodyError, name);
            return;
        }
        m_pParser->NextToken(false);
        if (!SkipParameters())
            return;
        m_pEnteredFrom = m_pCurrentClass;
        m_bClassEntered = true;
        m_pCurrentClass = cls;
        SetThisType(cls);
        StartFunction(method);
        BeginFunctionBody();
        return;
    }

    Funct* previous = nullptr;
    if (Funct* found = FindFunction(text, m_pCurrentClass, m_pCurrentClass != nullptr)) {
        if (m_pCurrentClass) {
            // Only a method the class inherited unchanged may be overridden.
            if (!IsInheritedMethod(m_pCurrentClass)) {
                Error(MultDecError, text);
                return;
            }
            previous = found;
        } else {
            // A script function of this module declared ahead gets its body.
            if (found->GetCode() || !found->IsFlagSet(FF_BODY) || found->GetModule() != m_pModule) {
                Error(MultDecError, text);
                return;
            }
            m_pParser->NextToken(false);
            if (!SkipParameters())
                return;
            StartFunction(found);
            BeginFunctionBody();
            return;
        }
    }
    m_pParser->NextToken(false);
    if (!m_pParser->AssertToken(CParser::TLBracket)) {
        m_bRes = false;
        return;
    }
    Funct* function = AddFunction(text, flags | FF_BODY, m_pCurrentClass);
    if (!function)
        return;
    if (!ParseFunctParms(result, previous)) {
        m_pCurrentFunction = nullptr;
        return;
    }
    if (SkipToken(CParser::TSeparator)) {
        // Declared ahead: the body comes later.
        m_pCurrentFunction = nullptr;
        return;
    }
    BeginFunctionBody();
}

Funct* CCompiler::AddFunction(const char* name, uint flags, Class* cls)
{
    const char* interned = AddString(name);
    if (!interned)
        return nullptr;
    auto* function = new Funct(flags, interned);
    if (!function) {
        Error("%s", ModuleFullError);
        return nullptr;
    }
    function->SetModule(m_pModule);
    if (cls) {
        uint index;
        if (Funct* replaced = FindFunction(interned, cls, true)) {
            index = m_iLastMethod;
            cls->SetMethod(index - 1, function);
            function->SetReturnVariable(replaced->GetReturnVariable());
        } else {
            if (!cls->AddMethod(function)) {
                delete function;
                Error("%s", ModuleFullError);
                return nullptr;
            }
            index = cls->GetNumMethods();
        }
        const char* className = cls->GetName();
        if (className && std::strcmp(interned, className) == 0)
            cls->SetConstructor(index);
        else if (className && interned[0] == '~' && std::strcmp(interned + 1, className) == 0)
            cls->SetDestructor(index);
    } else if (m_pModule->AddFunction(function) < 0) {
        delete function;
        Error("%s", ModuleFullError);
        return nullptr;
    }
    ++m_pModule->Stats().functions;
    StartFunction(function);
    return function;
}

void CCompiler::ParseProto()
{
    const bool inClass =
        m_iDepth > 0 && (GetScope()->kind == SCOPE_CLASS || (m_iDepth > 1 && GetScope()->kind == SCOPE_BLOCK &&
                                                             m_Scopes[m_iDepth - 1].kind == SCOPE_CLASS));
    if (m_pCurrentFunction || m_iScopeOverflow || (m_iDepth != 0 && !inClass)) {
        Error("%s", CParser::SequenceError);
        return;
    }
    m_pParser->NextToken(false);
    const int found = IsType();
    if (found <= 0) {
        if (found == 0)
            Error("%s", CParser::ParmParseError);
        return;
    }
    VarType* result = m_pType;
    const uint functionFlags = m_iFunctFlags;
    const uint variableFlags = m_iVarFlags;
    if (const TToken* token = Token(); token && token->type == TT_QSTRING) {
        // A function of a dynamic library: scripts load no native code.
        m_pParser->NextToken(false);
        Error(ProtoError, IsNameToken() ? TokenText() : "");
        return;
    }
    if (!ExpectName())
        return;
    const char* name = TokenText();
    m_pName = name;
    m_pParser->NextToken(false);
    if (!m_pParser->AssertToken(CParser::TLBracket)) {
        m_bRes = false;
        return;
    }
    if (m_pCurrentClass && FindFunction(name, m_pCurrentClass, true) && !IsInheritedMethod(m_pCurrentClass)) {
        // A method of the class itself would be dropped from its table.
        Error(MultDecError, name);
        return;
    }
    const uint flags = functionFlags | ((functionFlags & FF_NATIVE) ? 0u : static_cast<uint>(FF_PROTO));
    Funct* function = AddFunction(name, flags, m_pCurrentClass);
    if (!function)
        return;
    const bool parsed = ParseFunctParms(result, nullptr);
    m_pCurrentFunction = nullptr;
    if (!parsed)
        return;
    Variable* returned = function->GetReturnVariable();
    if (returned && returned != m_pContext->GetVoid() && returned->kind == VT_STRING && (variableFlags & VF_OWNED))
        returned->flags |= VF_OWNED;
    SkipToken(CParser::TSeparator);
    if (!m_pParser->Garbage())
        m_bRes = false;
}

// ---------------------------------------------------------------------------
// Classes

Class* CCompiler::AddClass(const char* name)
{
    VarType* type = m_pModule->AddType(name, VT_CLASS, 4);
    ++m_iTypeChanges;
    if (!type || type->GetVType() != VT_CLASS) {
        Error("%s", ModuleFullError);
        return nullptr;
    }
    return static_cast<Class*>(type);
}

Class* CCompiler::ResolveDeclaredAhead(Class* cls) const
{
    if (!cls || !(cls->GetFlags() & CF_OPEN) || cls->GetModule() == m_pModule)
        return cls;
    VarType* type = m_pModule->FindType(cls->GetName(), false);
    if (!type || type == cls || type->GetVType() != VT_CLASS || (static_cast<Class*>(type)->GetFlags() & CF_OPEN))
        return cls;
    return static_cast<Class*>(type);
}

void CCompiler::ParseClassDef()
{
    m_pParser->NextToken(false);
    if (!ExpectName())
        return;
    const char* text = TokenText();
    m_pName = text;
    const char* name = AddString(text);
    if (!name)
        return;
    Class* cls = nullptr;
    if (VarType* existing = FindType(name)) {
        // Only a class this module declared ahead may be given its body.
        if (existing->GetVType() != VT_CLASS || existing->GetModule() != m_pModule ||
            !(static_cast<Class*>(existing)->GetFlags() & CF_OPEN)) {
            Error(ClassExistsError, text);
            return;
        }
        cls = static_cast<Class*>(existing);
    }
    m_pParser->NextToken(false);

    if (IsNameToken() && std::strcmp(TokenText(), "extends") == 0) {
        m_pParser->NextToken(false);
        if (!ExpectName())
            return;
        // A base declared ahead has no members yet: a class made from it
        // now would lay its members over the ones the base gets later.
        Class* base = m_pModule->FindClass(TokenText());
        if (!base || base == cls || (base->GetFlags() & CF_OPEN)) {
            Error(ExtendsError, TokenText());
            return;
        }
        m_pParser->NextToken(false);
        Class* derived = base->NewInheritedClass(m_pModule, name);
        ++m_iTypeChanges;
        if (!derived) {
            Error("%s", ModuleFullError);
            return;
        }
        if (cls) {
            m_pModule->ReplaceType(cls->GetIndex(), derived);
        } else if (!m_pModule->AddClass(derived, 0)) {
            delete derived;
            Error("%s", ModuleFullError);
            return;
        }
        cls = derived;
        if (!ExtendClass(cls, base)) {
            Error(ExtendsError, base->GetName());
            return;
        }
    } else if (!cls) {
        cls = AddClass(name);
        if (!cls)
            return;
    }

    if (SkipToken(CParser::TSeparator)) {
        cls->SetFlags(cls->GetFlags() | CF_OPEN);
        return;
    }
    if (!m_pParser->Garbage()) {
        m_bRes = false;
        return;
    }
    cls->SetFlags(cls->GetFlags() & ~static_cast<uint>(CF_OPEN));
    SetThisType(cls);
    BeginScope(SCOPE_CLASS);
    m_pCurrentClass = cls;
}

bool CCompiler::ExtendClass(Class* cls, Class* base)
{
    // The class object took the base's members and methods when it was
    // made; it keeps the base's pool limit as well.
    if (base->GetVariable(cls->GetName()))
        return false;
    cls->SetPoolLimit(base->GetPoolLimit());
    return true;
}

bool CCompiler::CheckFunctionCompatibility(Funct* function, Funct* previous)
{
    bool compatible =
        function->GetNumParameters() >= previous->GetNumParameters() && ResultKind(function) == ResultKind(previous);
    for (uint i = 0; compatible && i < previous->GetNumParameters(); ++i) {
        if (function->GetVariable(i)->kind != previous->GetVariable(i)->kind)
            compatible = false;
    }
    if (!compatible)
        Error(FuncNotCompError, function->GetName());
    return compatible;
}

bool CCompiler::CheckClassCompatibility(Class* cls)
{
    bool compatible = true;
    Funct* constructor = MethodAt(cls, cls->GetConstructor());
    Funct* destructor = MethodAt(cls, cls->GetDestructor());
    for (Class* ancestor = cls->GetSuper(); ancestor; ancestor = ancestor->GetSuper()) {
        Funct* other = MethodAt(ancestor, ancestor->GetConstructor());
        if (constructor && other && !CheckFunctionCompatibility(constructor, other))
            compatible = false;
        other = MethodAt(ancestor, ancestor->GetDestructor());
        if (destructor && other) {
            if (!CheckFunctionCompatibility(destructor, other))
                compatible = false;
            if (destructor->GetNumParameters() || other->GetNumParameters()) {
                Error(DestructorError, destructor->GetName());
                compatible = false;
            }
        }
    }
    return compatible;
}

bool CCompiler::IsInheritedMethod(const Class* cls) const
{
    const Class* super = cls->GetSuper();
    const uint slot = m_iLastMethod - 1;
    return m_iLastMethod && super && slot < super->GetNumMethods() && slot < cls->GetNumMethods() &&
           super->GetMethod(slot) == cls->GetMethod(slot);
}

bool CCompiler::IsConstructorOrDestructor(Class* cls, Funct* function) const
{
    for (const Class* c = cls; c; c = c->GetSuper()) {
        if (function &&
            (MethodAt(c, c->GetConstructor()) == function || MethodAt(c, c->GetDestructor()) == function))
            return true;
    }
    return false;
}

void CCompiler::ParseTypeDef()
{
    m_pParser->NextToken(false);
    if (!ExpectName())
        return;
    VarType* existing = FindType(TokenText());
    if (!existing) {
        Error(BadVarError, TokenText());
        return;
    }
    m_pParser->NextToken(false);
    if (!ExpectName())
        return;
    ++m_iTypeChanges;
    if (!m_pModule->AddType(TokenText(), existing->GetVType(), existing->GetSize())) {
        Error("%s", ModuleFullError);
        return;
    }
    m_pParser->NextToken(false);
    SkipToken(CParser::TSeparator);
    if (!m_pParser->Garbage())
        m_bRes = false;
}

void CCompiler::ParseCache()
{
    m_pParser->NextToken(false);
    if (m_pParser->EndOfLine()) {
        Error("%s", CParser::UnexpEolError);
        return;
    }
    if (!m_pParser->AssertType(TT_NUMBER)) {
        m_bRes = false;
        return;
    }
    const long long size = std::strtoll(TokenText(), nullptr, 10);
    if (m_pCurrentClass)
        m_pCurrentClass->SetPoolLimit(size < 0 ? 0u : size > MAX_CACHE ? MAX_CACHE : static_cast<uint>(size));
    m_pParser->NextToken(false);
    SkipToken(CParser::TSeparator);
    if (!m_pParser->Garbage())
        m_bRes = false;
}

// ---------------------------------------------------------------------------
// Names

void CCompiler::ForgetWords()
{
    // Generation 0 is never current: the entries start empty.
    if (++m_iWordGeneration == 0) {
        std::fill(m_Words.begin(), m_Words.end(), WordEntry{});
        m_iWordGeneration = 1;
    }
}

CCompiler::WordEntry* CCompiler::GrowWords(uint number) const
{
    // A parse numbers a few words for each line: a number past that is not
    // kept.
    constexpr uint kMaxWords = 1u << 22;
    if (number == 0 || number >= kMaxWords)
        return nullptr;
    m_Words.resize(std::max<size_t>(2 * m_Words.size(), number + 1024), WordEntry{});
    WordEntry& entry = m_Words[number];
    entry = WordEntry{nullptr, nullptr, nullptr, m_iWordGeneration, 0, false, nullptr, nullptr, 0, nullptr, 0};
    return &entry;
}

const char* CCompiler::FindString(const char* text) const
{
    if (!text)
        return nullptr;
    // The name of the current token is looked up once for the fragment: a
    // name found stays where it was found for the whole compilation.
    const TToken* token = Token();
    WordEntry* entry = token && token->text == text ? WordEntryOf(token) : nullptr;
    if (entry && entry->interned)
        return entry->interned;
    const char* interned = m_pModule->FindString(text);
    if (entry)
        entry->interned = interned;
    return interned;
}

VarType* CCompiler::FindType(const char* name) const
{
    // The current token's word keeps its answer until this compiler makes
    // or replaces a type.
    const TToken* token = name ? Token() : nullptr;
    WordEntry* entry = token && token->text == name ? WordEntryOf(token) : nullptr;
    if (entry && entry->typesSeen == m_iTypeChanges)
        return entry->type;
    const char* interned = FindString(name);
    VarType* type = interned ? m_pModule->FindInternedType(interned) : nullptr;
    if (entry) {
        entry->type = type;
        entry->typesSeen = m_iTypeChanges;
    }
    return type;
}

const char* CCompiler::AddString(const char* text)
{
    // The current token's word keeps the interned copy: a name interned
    // once is not looked up again, by this call or by FindString.
    const TToken* token = Token();
    WordEntry* entry = token && token->text == text ? WordEntryOf(token) : nullptr;
    if (entry && entry->interned)
        return entry->interned;
    const char* interned = m_pModule->AddString(text);
    if (!interned) {
        Error("%s", ModuleFullError);
        return nullptr;
    }
    if (entry)
        entry->interned = interned;
    return interned;
}

Variable* CCompiler::LookupVariable(const char* name, Funct* function, Class* cls, bool classOnly, bool& member)
{
    member = false;
    const char* interned = FindString(name);
    return interned ? LookupInterned(interned, function, cls, classOnly, member) : nullptr;
}

Variable* CCompiler::LookupInterned(const char* interned, Funct* function, Class* cls, bool classOnly, bool& member)
{
    member = false;
    Variable* self = m_pContext->GetThis();
    if (interned == self->name)
        return cls ? self : nullptr;
    if (!classOnly && function) {
        for (uint i = 0; i < function->GetNumVariables(); ++i) {
            Variable* variable = function->GetVariable(i);
            if (variable && variable->name == interned)
                return variable;
        }
    }
    if (cls) {
        if (Variable* variable = cls->GetVariable(interned)) {
            member = true;
            return variable;
        }
    }
    if (classOnly)
        return nullptr;
    // The current token's word keeps the global its name finds until this
    // compiler declares one.
    const TToken* token = Token();
    WordEntry* entry = token ? WordEntryOf(token) : nullptr;
    if (!entry || entry->interned != interned)
        return m_pModule->GetInternedVariable(interned);
    if (entry->globalsSeen != m_iGlobalChanges) {
        entry->global = m_pModule->GetInternedVariable(interned);
        entry->globalsSeen = m_iGlobalChanges;
    }
    return entry->global;
}

Variable* CCompiler::FindVariable(const char* name, Funct* function, Class* cls, bool classOnly)
{
    const char* interned = FindString(name);
    if (!interned)
        return nullptr;
    Variable* self = m_pContext->GetThis();
    if (interned == self->name) {
        if (!cls) {
            Error("%s", ThisError);
            return nullptr;
        }
        if (function && function->IsFlagSet(FF_STATIC)) {
            Error("%s", ThisStaticError);
            return nullptr;
        }
        return self;
    }
    bool member = false;
    Variable* variable = LookupInterned(interned, function, cls, classOnly, member);
    if (variable && member && !variable->IsConst())
        return AddRefVar(variable, self);
    return variable;
}

Funct* CCompiler::FindFunction(const char* name, Class* cls, bool classOnly)
{
    m_pLastHolder = nullptr;
    m_iLastMethod = 0;
    if (cls) {
        const int index = cls->GetMethodIndex(name);
        if (index >= 0 && static_cast<uint>(index) < cls->GetNumMethods()) {
            m_iLastMethod = static_cast<uint>(index) + 1;
            m_pLastHolder = m_pContext->GetThis();
            return cls->GetMethod(static_cast<uint>(index));
        }
    }
    if (classOnly)
        return nullptr;
    // A name no pool of the chain holds names no function.
    const char* interned = FindString(name);
    Funct* function = interned ? m_pModule->GetFunction(interned) : nullptr;
    if (function) {
        ScriptModule* owner = function->GetModule() ? function->GetModule() : m_pModule;
        const int index = owner->GetFunctionIndex(interned);
        if (index >= 0)
            m_iLastMethod = static_cast<uint>(index) + 1;
    }
    return function;
}

Variable* CCompiler::AddRefVar(Variable* member, Variable* holder)
{
    for (uint i = 0; i < m_iNumRefVars; ++i) {
        RefVar& ref = m_RefVars[i];
        if (ref.member == member && ref.holder == holder)
            return &ref.copy;
    }
    if (m_iNumRefVars >= MAX_REFS) {
        LimitError(m_bRefsFull, RefLimitError, MAX_REFS);
        return nullptr;
    }
    RefVar& ref = m_RefVars[m_iNumRefVars++];
    ref.copy = *member;
    ref.holder = holder;
    ref.member = member;
    return &ref.copy;
}

} // namespace qlr
