// The script compiler: turns the token lines of a parsed script into the
// classes, functions, variables and constants of a module in one pass,
// without a syntax tree. Each statement is compiled when it is read; a
// function is compiled into the compiler's own code buffer and copied into
// the module's static buffer at its closing brace.
//
// The object holds everything in fixed arrays (well over 200 KB): make it on
// the heap. The parser being compiled and the result are process-wide, so
// one compilation runs at a time; CompileFragment holds the context's lock.
//
// Errors go through the parser's LError (file and line of the current line)
// and clear the result; the compilation goes on with the next line.
#pragma once
#include <vector>

#include "common/qlr_containers.h"
#include "common/qlr_hashmap.h"
#include "files/qlr_tparser.h"
#include "script/qlr_bytecode.h"
#include "script/qlr_scriptcontext.h"

namespace qlr {

class QLR_API CCompiler {
public:
    QLR_MEMORY_OPERATORS

    // Statement codes of the keyword map (0: no keyword).
    enum Command {
        CMD_NONE = 0,
        CMD_IF = 1,
        CMD_ELSE = 2,
        CMD_BREAK = 4,
        CMD_CONTINUE = 5,
        CMD_SWITCH = 6,
        CMD_CASE = 7,
        CMD_DEFAULT = 8,
        CMD_GOTO = 9,
        CMD_RETURN = 10,
        CMD_PROTO = 11,
        CMD_CLASS = 12,
        CMD_DELETE = 13,
        CMD_CLAMP = 14,
        CMD_FOR = 15,
        CMD_WHILE = 16,
        CMD_DEBUG = 17,
        CMD_TYPEDEF = 18,
        CMD_CACHE = 19,
        CMD_WAIT = 20,
        CMD_SLEEP = 21,
    };

    enum ScopeType {
        SCOPE_FILE = 0,
        SCOPE_CLASS = 1,
        SCOPE_FUNCTION = 3,
        SCOPE_IF = 4,
        SCOPE_ELSE = 5,
        SCOPE_LOOP = 6,
        SCOPE_SWITCH = 7,
        SCOPE_BLOCK = 10,
    };

    // How ParseVarDef declares.
    enum VarDefMode { VARDEF_MEMBER = 0, VARDEF_VARIABLE = 1, VARDEF_PARAMETER = 2 };

    // Limits. A function that needs more is refused with an error naming
    // the limit.
    static constexpr uint MAX_STATS = 16384;       // code words of one function
    static constexpr uint MAX_CODE_BYTES = 0xFFFF; // a function's code length is 16 bits
    static constexpr uint MAX_REFS = 1024;         // member references of one function
    static constexpr uint MAX_LABELS = 256;        // labels and gotos of one function
    static constexpr uint MAX_SCOPES = 256;        // nested scopes, the file level included
    static constexpr uint MAX_BREAKS = 256;        // pending breaks
    static constexpr uint MAX_PENDING_JUMPS = 8;   // per list of a scope
    static constexpr uint MAX_PARAMETERS = 16;
    // Operands nested in one another (signs, casts, increments, calls in
    // arguments): each takes a level of the compiler's own stack.
    static constexpr uint MAX_NESTING = 256;
    static constexpr uint MAX_CACHE = Class::MAX_POOL_LIMIT;
    // Elements of one variable (vectors count three): 131,072 bytes of
    // 4-byte elements.
    static constexpr uint MAX_ELEMENTS = ScriptModule::MAX_GLOBAL_ELEMENTS;

    // The optimisation level after construction; the engine sets its own.
    static constexpr int DEFAULT_OPTIMIZATION = 9;

    // A label or a goto of the function being compiled.
    struct Label {
        enum Kind : uint { LABEL = 0, GOTO = 1 };
        uint kind;
        uint position; // code word of the label, or of the goto's jump
        int line;      // parser line of the goto
        const char* name;
    };

    // One level of the scope stack. Jump lists hold code-word positions:
    // list 0 jumps to the exit (or the next alternative), list 1 to a body.
    struct Scope {
        uint kind;
        uint firstBreak; // this scope's run of the break stack
        uint numBreaks;
        uint jumps[2][MAX_PENDING_JUMPS];
        uint numJumps[2];
        uint loopStart; // target of continue and of the jump back
        uint numStats;  // statements compiled directly in the scope
        Variable* aux;  // the operand of a switch
    };

    // A member reference of the function being compiled: a copy of the
    // member (its member index marks it as a reference) that expressions
    // use like any variable, the variable that holds the instance, and the
    // member itself.
    struct RefVar {
        Variable copy;
        Variable* holder;
        Variable* member;
    };

    CCompiler();
    ~CCompiler();
    CCompiler(const CCompiler& other) = default;
    CCompiler& operator=(const CCompiler& other) = default;

    // Prepares a compilation into module (into the context itself when
    // null). With the listing flag set, the listing is opened at
    // listingName; the flag stays set only when that succeeds.
    void Begin(ScriptContext* context, ScriptModule* module, const char* listingName);
    // Compiles every line of the parser; with a class, as if inside that
    // class. May run several times between Begin and End. The result of the
    // whole compilation so far.
    bool CompileFragment(CParser* parser, Class* cls);
    // Records the statistics and closes the listing.
    void End();
    // Begin, CompileFragment without class, End.
    bool Compile(CParser* parser, ScriptContext* context, ScriptModule* module, const char* listingName);

    ScriptContext* GetContext() const { return m_pContext; }
    ScriptModule* GetModule() const { return m_pModule; }
    int GetOptimizationLevel() const { return m_iOptimization; }
    void SetOptimizationLevel(int level) { m_iOptimization = level; }
    bool IsListing() const { return m_bListing; }
    void SetListing(bool on) { m_bListing = on; }

    // The statement length in bytes of the fixed-length opcodes (0 where
    // the writer gives the length).
    static uint GetStatLength(uint opcode) { return opcode < OP_COUNT ? m_iSLen[opcode] : 0; }

    // Messages.
    static const char NotInBlockError[];    // "Unknown type or code outside function"
    static const char BlockError[];         // "Block { } error"
    static const char CrashError[];         // "Compiler crashed"
    static const char BadVarError[];        // "Bad type '%s'"
    static const char ClassRefError[];      // "Only class ref is supported. Not '%s'"
    static const char TypeNameError[];      // "Variable name already used as type name"
    static const char MultVarError[];       // "Multiple declaration of variable '%s'"
    static const char AddVarError[];        // "Can't create variable '%s'"
    static const char LocalVarError[];      // "Local variable '%s' outside function"
    static const char InitVarError[];       // "Can't initialize class variable"
    static const char TooManyValsError[];   // "Too many values"
    static const char ArraySizeError[];     // "Wrong array size"
    static const char TypeMismatchError[];  // "Variable '%s' type mismatch"
    static const char ClassExistsError[];   // "Class '%s' already exists"
    static const char ExtendsError[];       // "Can't inherit class '%s'"
    static const char DestructorError[];    // "Destructor '%s' must not have parameters"
    static const char FuncNotCompError[];   // "Overloaded function '%s' not compatible"
    static const char MultDecError[];       // "Multiple declaration of function '%s'"
    static const char HasBodyError[];       // "Function '%s' already has body"
    static const char UndefinedFunction[];  // "Undefined function '%s'"
    static const char NativeBodyError[];    // "Script function cannot be native"
    static const char DefaultParmError[];   // "Misplaced non-default parameter %s"
    static const char LocalArrayError[];    // "Cannot declare local[] variable '%s' as function parameter"
    static const char TooMuchParmError[];   // "Too much parameters"
    static const char ParmError[];          // "Not enough parameters"
    static const char ProtoError[];         // "Prototype error '%s'"
    static const char MethodIsPrivate[];    // "Method '%s' is private"
    static const char CtorCallError[];      // "Cannot call constructor or destructor '%s' method directly!"
    static const char ThreadNativeError[];  // "Cannot create thread out of non-script function '%s'"
    static const char ThreadNameError[];    // "Expected thread function name"
    static const char NoClassError[];       // "Can't find class %s"
    static const char NotVarError[];        // "Can't find variable '%s'"
    static const char NotClassPtrError[];   // "Variable '%s' is not a class pointer"
    static const char ThisError[];          // "'this' or 'super' outside class is not valid"
    static const char ThisStaticError[];    // "'this' or 'super' intside static method is not valid"
    static const char TokenError[];         // "Unexpected token '%s'"
    static const char OperatorError[];      // "Unknown operator '%s'"
    static const char IncParmError[];       // "Incompatible parameter '%s'"
    static const char UnrelatedError[];     // "Types '%s' and '%s' are unrelated"
    static const char NullAssignError[];    // "Only NULL assignment to class pointer is allowed"
    static const char TempRefError[];       // "Cannot assign reference to temporal variable to '%s&'"
    static const char MixedArithmetic[];    // "Mixed value and array"
    static const char NegArrayError[];      // "TEMP_ERROR: nesmis pouzivat '-' pred polem"
    static const char IncArrayError[];      // "TEMP_ERROR: nesmis pouzivat '--/++' na poli"
    static const char CompoundArrayError[]; // "TEMP_ERROR: nepouzivej += atd. na poli"
    static const char SubscriptError[];     // "Subscript out of range on variable %s"
    static const char ConstModifyError[];   // "Trying to modify write protected variable '%s'"
    static const char InternalError[];      // "Internal compiler error %s : %d"
    static const char ComplexError[];       // "Formula too complex"
    static const char TooManyBreaksError[]; // "Too much breaks per scope"
    static const char BreakContError[];     // "Misplaced break/case/continue"
    static const char ElseError[];          // "Misplaced ELSE"
    static const char DupLabelError[];      // "Duplicate label '%s'"
    static const char Reference2Error[];    // "GOTO '%s' without label"
    static const char NotRetValueError[];   // "Function must return value"
    static const char VoidConditionError[]; // "Can't condition 'void' type"
    static const char CompareError[];       // "Expected compare operator but got this '%s'"
    // The limits, and a module whose buffer ran out.
    static const char CodeSizeError[];   // the code buffer of one function is full
    static const char CodeLengthError[]; // a function's code does not fit its 16-bit length
    static const char LabelLimitError[];
    static const char ScopeLimitError[];
    static const char NestingLimitError[];
    static const char RefLimitError[];
    static const char ModuleFullError[];
    // Limits of a module's tables and of the instruction fields.
    static const char ModuleRefLimitError[]; // member references of one module
    static const char CallRefLimitError[];   // call references of one module
    static const char BranchLimitError[];    // a branch beyond the 16-bit immediate
    static const char DebugLineLimitError[]; // a "debug" line index beyond 12 bits

protected:
    friend class ScriptListing;

    // --- the driver
    void Statement();
    // Closes at most one if/else and one loop/switch scope that has
    // compiled a statement.
    void ApplyClosingRules();
    void CloseBlock();
    // The statement forms of a function body.
    void ParseStatementForm(int code);
    // The label at the current token ("name" ":"); false when there is none.
    bool ParseLabel();
    void ParseGoto();
    void ParseCache();
    // The value of a variable declared inside a function that is computed
    // at run time.
    void ParseRunTimeValue(Variable* variable, bool list);
    // Reports the scopes still open at the end of a fragment and drops them.
    void CloseOpenScopes();

    // --- errors
    // Formats the message, hands it to the parser and clears the result.
    void Error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // An error reported against another parser line.
    void ErrorOnLine(int line, const char* format, const char* argument);
    // A limit's error, reported once per function.
    void LimitError(bool& reported, const char* format, uint limit);
    // Whether the current token is a name; "Error in parameters" if not.
    bool ExpectName();
    // Whether an error was reported on the current line.
    bool Failed() const { return m_pParser && m_pParser->HasErrors(); }
    // The current token, null at the line end.
    const TToken* Token() const { return m_pParser ? m_pParser->GetCurrentTokenPtr() : nullptr; }
    // The text of the current token, or "" at the line end.
    const char* TokenText() const
    {
        const TToken* token = Token();
        return token && token->text ? token->text : "";
    }
    bool IsToken(const char* sign) const
    {
        const TToken* token = Token();
        return token && token->text == sign;
    }
    bool IsNameToken() const
    {
        const TToken* token = Token();
        return token && token->type == TT_STRING && token->text;
    }
    // Steps over the sign when it is the current token.
    bool SkipToken(const char* sign);
    // Steps over the sign that must come; "Expected" when it does not (and
    // nothing more once the line has an error).
    bool Expect(const char* sign);

    // --- scopes
    Scope* GetScope() { return &m_Scopes[m_iDepth]; }
    Scope* BeginScope(uint kind);
    void EndScope();
    // The innermost scope of the kind, or for kind 0 the innermost loop or
    // switch; null when there is none.
    Scope* FindScope(uint kind);
    // Adds a pending jump to list 0 or 1 of the scope.
    bool AddJump(Scope* scope, uint list, uint position);
    // Patches every jump of the list to target and empties it.
    void PatchJumps(Scope* scope, uint list, uint target);
    bool AddBreakRef(Scope* scope, uint position);
    // Pops the scope, patching its list 0 and its breaks to the current
    // position and dropping its breaks.
    void CloseJumpScope();

    // --- code
    // Writes a statement at the write position (length in bytes; 0 takes
    // the opcode's). Past the buffer's end the statement goes to a scratch
    // record and the error is reported once per function.
    Stat* AddStat(uint opcode, uint length = 0);
    Stat* StatAt(uint position) { return reinterpret_cast<Stat*>(&m_Code[position]); }
    // The jump at position gets the distance to target.
    void PatchJump(uint position, uint target);
    bool AddLabel(uint kind, uint position, int line, const char* name);
    // Adds the pending debug line for a statement at the write position.
    void FlushDebugLine();
    bool ParseEndOfFunc();
    // Copies the function's code into the module; null (error reported)
    // when it does not fit.
    const Stat* CopyCode(uint bytes);
    void ListFunction(const Stat* code, uint bytes);

    // --- operands and registers
    // Stores operand number (1 to 3: words A, B and C) of the statement,
    // encoded unless raw.
    void SetParm(Stat* stat, uint operand, const Variable* value, bool raw = false);
    // The operand word of a variable: a member reference's index in the
    // module's table, else the Variable's address.
    CodeWord EncodeParm(const Variable* variable);
    // The lowest free register of the kind the type needs; when all sixteen
    // are in use, "Formula too complex" and a placeholder.
    Variable* GetRegister(VarType* type);
    // Frees the register the variable is (nothing for other variables).
    void FreeRegister(const Variable* variable);
    void FreeAllRegisters();
    // FreeAllRegisters for every register, whoever typed it.
    void ResetRegisters();
    bool IsRegister(const Variable* variable) const;
    // The register's kind and number; false for other variables.
    bool RegisterSlot(const Variable* variable, int& kind, int& index) const;
    // Whether the variable is the copy of a member reference.
    bool IsRefVar(const Variable* variable) const;
    const RefVar* GetRefVar(const Variable* variable) const;
    // The register-save mask of a call written now (0 with an error when a
    // count does not fit its four bits).
    uint SaveMask();

    // --- expressions
    // A value known when the code is compiled: a constant that is neither
    // an array nor a parameter of the current function.
    bool IsCompileConst(const Variable* variable) const;
    // The type an element of the operand has: a single vector's component,
    // or a component of a vector array with two subscripts, is a float.
    VarType* ElementType(const Variable* variable, const Variable* subscript, uint subscripts) const;
    // Moves a value from source to destination (store) or makes it readable
    // in the destination's type (read); the variable holding the result,
    // or null when no conversion applies.
    Variable* DoConversion(Variable* destination, Variable* destinationSub, Variable* source, Variable* sourceSub,
                           bool store, bool explicitConversion);
    // DoConversion reading into the type; "Incompatible parameter" when it
    // does not convert.
    Variable* ReadAs(VarType* type, Variable* source, bool explicitConversion = false);
    // ReadAs for a value that is not of the type's kind, or a class.
    Variable* ReadConverted(VarType* type, Variable* source, bool explicitConversion);
    // DoConversion storing; "Incompatible parameter" when it does not
    // convert.
    bool Store(Variable* destination, Variable* destinationSub, Variable* source);
    bool AreTypesRelated(const VarType* a, const VarType* b) const;
    // The folded constant of the instruction over two constants, or null.
    Variable* Compute(uint opcode, VarType* type, const Variable* left, const Variable* right);
    // The instruction of an operator sign for a kind of operands, 0 for none.
    // The answers are kept by sign and kind for the compilation.
    uint FindSign(const char* sign, uint kind);
    struct SignAnswer {
        const char* sign;
        uint kind;
        uint opcode;
    };
    static constexpr uint kSignAnswers = 32;
    SignAnswer m_SignAnswers[kSignAnswers] = {};
    static uint Negate(uint opcode);
    // One operand. The subscript of an indexed operand comes back in
    // subscript (their count in m_iSubscripts); as a value, a postfix
    // increment yields the old value. Past MAX_NESTING operands inside one
    // another it is an error.
    Variable* ParseVariable(VarType* expected, Variable*& subscript, bool asValue);
    Variable* ParseOneOperand(VarType* expected, Variable*& subscript, bool asValue);
    // An operand made readable: an indexed element is read into a register
    // of its own type.
    Variable* ParseRVariable(VarType* expected);
    // An expression compiled into the destination (through its subscript);
    // with keep, a register destination may give way to the operand itself.
    Variable* ParseRValue(Variable* destination, Variable* destinationSub, uint subscripts, bool keep);
    // The expression whose first operand has been read.
    Variable* ParseExpression(Variable* destination, Variable* destinationSub, VarType* type, Variable* left,
                              bool keep);
    // A right operand: "(" expression ")", a cast or an operand.
    Variable* ParseOperand(VarType* type);
    Variable* ParseSizeof();
    Variable* ParseNegation(VarType* expected);
    Variable* ParseCast(bool asValue);
    // An element of the array read into a register of its own type.
    Variable* ReadElement(Variable* array, Variable* subscript, uint subscripts);
    // The name messages give an operand.
    const char* NameOf(const Variable* variable) const;
    bool IsParameter(const Variable* variable) const;
    // Whether "(" type ")" starts at the current token.
    bool IsCastAhead() const;
    // Whether the token offset places ahead is the sign; is a name.
    bool IsNameFollowedBy(int offset, const char* sign) const;
    bool IsNameTokenAt(int offset) const;
    // The subscripts after an array; their combined index.
    Variable* ParseIndex(Variable* array, uint& subscripts);
    // Increment or decrement; without destination the old value comes back
    // in a register.
    Variable* CompileID(Variable* destination, Variable* variable, bool increment);
    bool EndOfValue() const;
    // The constant of a literal token in the expected type, or null.
    Variable* LiteralConstant(VarType* expected, const TToken* token);
    // A two-word "func" constant: the holder and the 1-based method index.
    Variable* FunctionReference(Variable* holder, uint index);
    // Writes the three-operand instruction.
    void Emit(uint opcode, const Variable* a, const Variable* b, const Variable* c);
    // The statement written last, when nothing may jump between it and the
    // write position.
    Stat* LastStat();
    // Marks the write position as a jump target.
    void MarkTarget(uint position);

    // --- statements
    // The condition of "if", "while", "for" or "Wait" (the command code is
    // the mode) in a scope of its own; its exits wait in list 0.
    bool ParseConditions(int mode);
    // The connector at the current token: 0 for ")" (and ";" in a "for"),
    // 1 for "&&", 2 for "||", -1 for anything else.
    int NextCondition(int mode) const;
    // An assignment or an expression statement; in a "for" step the
    // statement ends at the header's ")".
    bool ParseEquation(bool inFor);
    bool ParseFor();
    bool ParseCase();
    bool ParseDefault();
    bool ParseBreakContinue(int code);
    bool ParseDelete();
    bool ParseClamp();
    bool ParseSwitch();
    bool ParseIf(int code);
    bool ParseElse();
    bool ParseReturn();
    bool ParseWait();
    bool ParseSleep();
    bool ParseDebug();
    // The values of a list given at run time, up to and past its "}".
    void ParseValues(Variable* variable, Variable* index);
    // The compare instruction of a kind.
    static uint CompareOf(uint kind);
    // The zero constant of a kind.
    Variable* ZeroOf(uint kind);

    // --- calls
    Variable* ParseFunctionCall(Variable* holder, Class* cls, bool thread);
    // The arguments of the function up to and past ")": one operand per
    // parameter (defaults filled in), the call flags.
    bool ParseArguments(Funct* function, Variable** arguments, uint& flags);
    bool ParseFuncParm(Funct* function, uint parameter, Variable*& argument, uint& flags);
    // Writes a call of the function with the arguments.
    void EmitCall(uint opcode, int reference, uint flags, Funct* function, Variable** arguments);
    int EncodeCallRef(Funct* function, uint index, Variable* holder);
    Variable* ParseConstructorCall(Class* cls);
    void BeforeCall(Funct* callee);
    void AfterCall(Funct* callee);
    void Push(Variable* variable);
    void Pop(Variable* variable);

    // --- declarations
    // 1 with a type (modifiers and type in m_iFunctFlags, m_iVarFlags and
    // m_pType), 0 when the token is neither a modifier nor a type, -1
    // after an error.
    int IsType();
    Variable* ParseVarDef(int mode, bool list, VarType* type, uint flags, int parameter);
    bool ParseArraySize(int& size);
    bool ParseCompileTimeValue(Variable* variable, bool listed, int index);
    bool ParseFunctParms(VarType* result, Funct* previous);
    void ParseFunctionDef(VarType* result, uint flags);
    bool IsFunctionDef() const;
    // Steps over a parameter list up to and past its ")".
    bool SkipParameters();
    // Makes the function current, its code starting at the buffer's start.
    void StartFunction(Funct* function);
    // Opens the body of the current function.
    void BeginFunctionBody();
    // Copies a value known at compile time into element index of variable.
    bool SetElement(Variable* variable, uint index, const Variable* source, const char* name);
    bool ParseValueList(Variable* variable);
    void ParseClassDef();
    bool ExtendClass(Class* cls, Class* base);
    bool CheckClassCompatibility(Class* cls);
    bool CheckFunctionCompatibility(Funct* function, Funct* previous);
    bool IsConstructorOrDestructor(Class* cls, Funct* function) const;
    // Whether the method the last lookup found in the class is the one it
    // inherited unchanged from its super class.
    bool IsInheritedMethod(const Class* cls) const;
    void ParseProto();
    void ParseTypeDef();
    Class* AddClass(const char* name);
    // A class another module declared ahead without a body, used here
    // through a value of that module's (a native's result): the class of
    // that name this module sees with a body, if any; otherwise the class
    // itself.
    Class* ResolveDeclaredAhead(Class* cls) const;
    Funct* AddFunction(const char* name, uint flags, Class* cls);
    Variable* AddVariable(const char* name, VarType* type, Funct* function, Class* cls, int count, uint flags,
                          int length = 1);
    // The chain's interned copy of a name; the answers for token texts are
    // remembered for the fragment.
    const char* FindString(const char* text) const;
    const char* AddString(const char* text);
    // The type of the name in the module's chain, or null.
    VarType* FindType(const char* name) const;
    // Name lookup. FindVariable makes member references; LookupVariable
    // only looks (no reference, no message).
    Variable* FindVariable(const char* name, Funct* function, Class* cls, bool classOnly);
    Variable* LookupVariable(const char* name, Funct* function, Class* cls, bool classOnly, bool& member);
    Variable* LookupInterned(const char* interned, Funct* function, Class* cls, bool classOnly, bool& member);
    Funct* FindFunction(const char* name, Class* cls, bool classOnly);
    Variable* AddRefVar(Variable* member, Variable* holder);
    void SetThisType(VarType* type);

    // --- the state
    static CParser* m_pParser;
    static bool m_bRes;
    static uint m_iSLen[OP_COUNT];
    static bool m_bInitialized;

    ScriptContext* m_pContext = nullptr;
    ScriptModule* m_pModule = nullptr;
    HashMap<const char*, int> m_Keywords;

    uint m_iWrite = 0;      // code word where the next statement goes
    uint m_iStatements = 0; // statements written
    Label m_Labels[MAX_LABELS];
    uint m_iNumLabels = 0;
    uint m_iNumBreaks = 0;
    uint m_Breaks[MAX_BREAKS];
    Set<Variable*> m_PendingResults;
    RefVar m_RefVars[MAX_REFS];
    uint m_iNumRefVars = 0;

    Funct* m_pCurrentFunction = nullptr;
    Class* m_pCurrentClass = nullptr;
    bool m_bClassEntered = false;    // the class was entered by a Class::method body
    Class* m_pEnteredFrom = nullptr; // the class current before it
    uint m_iSubscripts = 0;          // subscripts of the last indexed operand
    uint m_iNesting = 0;             // operands being read, one inside the other
    const TLine* m_pPendingLine = nullptr;
    const char* m_pName = nullptr;     // the name being compiled
    int m_iLastStat = -1;              // the last statement written
    Variable* m_pLastHolder = nullptr; // the last function lookup's holder
    uint m_iLastMethod = 0;            // and its method or function index + 1

    uint m_iFunctFlags = 0;
    uint m_iVarFlags = 0;
    VarType* m_pType = nullptr;

    CodeWord m_Code[MAX_STATS];
    CodeWord m_Scratch[256 / sizeof(CodeWord)]; // where statements past the end go

    Scope m_Scopes[MAX_SCOPES];
    uint m_iDepth = 0;
    uint m_iScopeOverflow = 0; // blocks opened past the limit, not on the stack
    Scope m_ScratchScope;

    uint m_iFirstModuleRef = 0; // the module's member references before the function
    // The first register of each kind, and the span all of them take.
    const Variable* m_pRegisterBase[ScriptContext::REG_KINDS] = {};
    const Variable* m_pRegistersLow = nullptr;
    const Variable* m_pRegistersHigh = nullptr;
    uint16_t m_iRegisters[ScriptContext::REG_KINDS] = {};
    uint m_iMark = 0; // the module's static buffer at Begin
    // The line table's file index of the parser module the last line
    // entry came from, for the fragment being compiled (-1: none yet).
    int m_iDebugModule = -1;
    int m_iDebugFile = -1;
    uint m_iCodeBytes = 0;
    int m_iOptimization = DEFAULT_OPTIMIZATION;
    bool m_bListing = false;

    // Errors reported once per function.
    bool m_bCodeFull = false;
    bool m_bLabelsFull = false;
    bool m_bRefsFull = false;
    // A list of values is being compiled: "}" ends a value too.
    bool m_bValueList = false;
    // A jump may land on this code word: the peephole leaves the statement
    // before it alone.
    int m_iTarget = -1;

    // What the compiler learnt about the words and numbers of the
    // fragment, by the token's word number: the name's interned copy and
    // the constant a number made last. An entry of another generation is
    // empty.
    struct WordEntry {
        const char* interned;
        const VarType* literalType;
        Variable* literal;
        uint generation;
        // The statement code of the word plus one (0: not asked yet), and
        // its modifier record (valid with modifierKnown).
        int keyword;
        bool modifierKnown;
        const void* modifier;
        // The type the word names (null: none), valid while typesSeen is
        // the compiler's m_iTypeChanges.
        VarType* type;
        uint typesSeen;
        // The global the word's pooled name finds (null: none), valid while
        // globalsSeen is the compiler's m_iGlobalChanges.
        Variable* global;
        uint globalsSeen;
    };
    // The statement code of the current token (CMD_NONE for none).
    int KeywordOfToken() const;
    // The entry of a token's word; null for a token without a number, or
    // one past what the table may hold.
    [[gnu::always_inline]] WordEntry* WordEntryOf(const TToken* token) const
    {
        const uint number = token ? token->word : 0;
        if (number == 0 || number >= m_Words.size())
            return GrowWords(number);
        WordEntry& entry = m_Words[number];
        if (entry.generation != m_iWordGeneration)
            entry = WordEntry{nullptr, nullptr, nullptr, m_iWordGeneration, 0, false, nullptr, nullptr, 0, nullptr, 0};
        return &entry;
    }
    // WordEntryOf for a number the table does not reach yet.
    WordEntry* GrowWords(uint number) const;
    // Forgets every entry: the tokens or the module change.
    void ForgetWords();
    mutable std::vector<WordEntry> m_Words;

    // The module's call references by value, indexed as the table grows, so
    // that equal references share an entry without a search of the table.
    // Partial when an entry could not be indexed: the module searches then.
    HashMap<CallRef, int, CallRefTraits> m_CallRefIndex;
    uint m_iCallRefsIndexed = 0;
    bool m_bCallRefIndexPartial = false;
    uint m_iWordGeneration = 0;
    // Counts the types this compiler made or replaced: while a fragment
    // compiles nothing else changes the module's types. Starts at 1, as a
    // word's typesSeen of 0 means not asked yet.
    uint m_iTypeChanges = 1;
    // The same for the globals this compiler declared.
    uint m_iGlobalChanges = 1;
};

} // namespace qlr
