// The form a function's bytecode is run in: each instruction (or each pair
// or triple the code generator emits together) becomes one fixed-size
// record with its operands resolved to the addresses of their value words,
// its jump targets to records, and the address of the interpreter's code
// for it, so that the interpreter goes from record to record without
// decoding anything. Operands that are member references are resolved
// while the code runs by a record of their own that precedes the one using
// them.
//
// The bytecode stays what it is: records keep the byte offset of the
// instruction they start from, and a map from bytecode offsets to records
// turns a frame's bytecode position (a saved thread's, a frame pushed from
// native code) into the record to go on with.
//
// A function has up to two such forms, made from its bytecode when it first
// runs: the plain one, and a checked one in which every bytecode
// instruction is a record of its own that first passes the interpreter's
// checks (the instruction budget, the debugger's breakpoints and steps).
#pragma once
#include <cstdint>
#include <cstring>

#include "common/qlr_containers.h"
#include "script/qlr_bytecode.h"
#include "script/qlr_scriptvariable.h"

namespace qlr {

class Funct;
class ScriptModule;
struct RunOp;

// The kinds of run record. The branch families keep the order bge, bgt,
// ble, blt, beq, bne of their opcodes.
enum RunKind : ushort {
    RK_NOP,     // checked code: an instruction without effect (a line marker among them)
    RK_RESOLVE, // resolves the member references of the next record into its operands
    RK_BAD,     // code that cannot run (a jump outside the function, a truncated instruction)
    RK_END,     // past the last instruction
    RK_WAIT,
    RK_JUMP,
    RK_BGE,
    RK_BGT,
    RK_BLE,
    RK_BLT,
    RK_BEQ,
    RK_BNE,
    RK_TCALL,
    RK_NCALL,
    RK_NCALLI,
    RK_CALL,
    RK_ICALL,
    RK_RTS,
    RK_NEW,
    RK_DELETE,
    RK_IMOVE,
    RK_INC,
    RK_DEC,
    RK_PUSH,  // push or pushc of one word without inline storage
    RK_POP,   // pop or popc of one word without inline storage
    RK_BLOCK, // pushes and pops of any other shape, in order
    RK_MOVE,
    RK_MOVES,
    RK_MOVEV,
    RK_MOVEA,
    RK_MOVEFR,
    RK_MOVETR,
    RK_CITF,
    RK_CFTI,
    RK_IFV,
    RK_ITV,
    RK_CMPI,
    RK_CMPA, // cmpi where either side is an address (instance, reference, function, handle)
    RK_CMPF,
    RK_CMPV,
    RK_CMPS,
    RK_SIZEOF,
    RK_CLAMPF,
    RK_CLAMPI,
    RK_FFV,
    RK_FTV,
    RK_CFV,
    RK_CTV,
    RK_MODI,
    RK_MODK, // modi by a constant divisor
    RK_ADDI,
    RK_ADDF,
    RK_ADDV,
    RK_ADDS,
    RK_ANDI,
    RK_ORI,
    RK_EORI,
    RK_LSLI,
    RK_ASRI,
    RK_SUBI,
    RK_SUBF,
    RK_SUBV,
    RK_MULI,
    RK_MULF,
    RK_CROSSV,
    RK_SCALEV,
    RK_DOTV,
    RK_DIVI,
    RK_DIVK, // divi by a constant divisor
    RK_DIVF,
    RK_CMPI_B, // cmpi and the branch after it: six kinds, bge to bne
    RK_CMPF_B = RK_CMPI_B + 6,
    RK_STEP_B = RK_CMPF_B + 6, // a counter stepped by a constant, cmpi and the branch: six kinds
    RK_MADDF = RK_STEP_B + 6,  // mulf into a register, then addf of that register
    RK_MOVE_RTS,               // move (a function's result) and return
    RK_APPENDK,                // adds of a literal onto the string it is joined to
    RK_ADDK_CALL,              // an int plus a constant (imm), then the pushes and the call
    RK_ADDI_RTS,               // addi and return
    RK_SUBI_RTS,               // subi and return
    RK_MOVE_BLOCK,             // move (a call's result), then pops as RK_BLOCK
    RK_MODK_ADDI,              // modi by a constant divisor into a register, then addi of that register
    RK_MULI_ADDI,              // muli into a register, then addi of that register
    // RK_MADDF whose next record, a counter step and branch, goes back to
    // it: the two run as one loop with the values in machine registers,
    // written back when the loop ends (the operands name distinct words;
    // imm: which compare outcomes, 1 << flags index, go round again)
    RK_MADDF_LOOP,
    RK_COUNT,
};

// Registers by kind, one bit per register (the context's register kinds).
struct RunRegisters {
    ushort bits[5] = {};
    bool Any() const
    {
        std::uint64_t first;
        std::memcpy(&first, bits, sizeof first);
        return (first | bits[4]) != 0;
    }
};

// A push or pop of a data-stack block (opcodes 21 to 28).
struct RunBlock {
    uint opcode;
    uint count;
    Variable* variable;
    // For one word without inline storage (push, pushc, pop, popc): its
    // block header, which the push writes and the pop expects; else 0.
    std::uintptr_t word;
};

// What a call-like record needs beyond its operands.
struct RunCall {
    QLR_SMALLBLOCK_OPERATORS

    static constexpr uint MAX_PUSHES = 16;

    const Stat* stat = nullptr; // the instruction in the bytecode
    uint opcode = 0;
    uint flags = 0;      // the immediate: call-reference index and flags
    ScriptModule* module = nullptr;
    Variable* holder = nullptr; // the call reference's instance Variable
    uint index = 0;             // its 1-based function or method index
    Funct* function = nullptr;  // a global callee that has its code already, else null
    uint mask = 0;              // register-save mask of a call
    uint numArgs = 0;           // argument words after the header (and the mask)
    const CodeWord* args = nullptr;
    // The pushes that precede the call in the bytecode, done by the call.
    uint numPushes = 0;
    RunBlock pushes[MAX_PUSHES];
    // Registers that code after the instruction reads before writing:
    // kept across script code that a native, a constructor, a destructor
    // or a new thread runs.
    RunRegisters live;
    // Results of earlier calls that code after this one still reads: kept
    // across the call (it may reach their functions again), every one of
    // them.
    uint numPending = 0;
    Array<Variable*> pending;
    // A call of a known function whose arguments are all plain words: the
    // words to copy into its parameters (none when numCopies is 0 and the
    // call copies some other way).
    struct Copy {
        IVariable* from;
        IVariable* to;
    };
    uint numCopies = 0;
    Copy copies[16];
    // The callee's first record and run form id, found at the first call;
    // good while no run form went away since (RunCode::GetGeneration).
    const RunOp* calleeEntry = nullptr;
    uint calleeId = 0;
    uint generation = 0;
    // Found with the callee's form: a call that saves no registers, keeps
    // no waiting results, pushes single words only and copies its
    // arguments as plain words (or not at all) takes the short way.
    bool quick = false;
    // A method call: the method its instance's class had at the index when
    // the call last went the general way, whose form calleeEntry and
    // calleeId name. While the instance's class has that same method there,
    // the call takes the short way, copying its arguments by the first
    // methodCopies entries of copies (when quick says it may).
    Funct* method = nullptr;
    uint methodCopies = 0;
};

// One run record.
struct RunOp {
    const void* handler; // the interpreter's code for the kind (set when first run)
    IVariable* a;
    IVariable* b;
    IVariable* c;
    union {
        RunOp* target;   // a jump's or branch's destination
        RunCall* call;   // call-like kinds
        RunBlock* block; // RK_BLOCK: the blocks, numBlocks of them
        Variable* var;   // the Variable of operand A where the kind reads it
        IVariable* operand;
        const void* place; // RK_WAIT: the bytecode instruction after the wait
        std::uintptr_t word;
    } x;
    union {
        RunOp* next; // where a branch, call or wait goes on
        Variable* var; // the Variable of operand B where the kind reads it
        IVariable* operand;
        std::uintptr_t word;
    } y;
    int imm;
    uint at;       // byte offset in the bytecode of the first instruction it runs
    ushort kind;   // RunKind
    ushort weight; // bytecode instructions the record stands for in the checked form, else 0
    uint extra;    // kind-specific: the blocks of RK_BLOCK; where a wait goes on in the bytecode (offset)
};
static_assert(sizeof(RunOp) == 64, "a run record is one cache line");

class QLR_API RunCode {
public:
    QLR_MEMORY_OPERATORS

    // The run form of the function's bytecode; checked: one record per
    // instruction, each passing the interpreter's checks. Null when memory
    // is refused.
    static RunCode* Make(Funct* function, bool checked);
    ~RunCode();
    RunCode(const RunCode&) = delete;
    RunCode& operator=(const RunCode&) = delete;

    // Counts the run forms that went away: what a call record keeps of its
    // callee's form is good while this has not changed.
    static uint GetGeneration() { return s_iGeneration; }

    bool IsChecked() const { return m_bChecked; }
    // Unique among all run forms made: frames tell by it whether the record
    // they hold is still of this form.
    uint GetId() const { return m_iId; }
    Funct* GetFunction() const { return m_pFunction; }
    const Stat* GetBytecode() const { return m_pBytecode; }
    uint GetNumOps() const { return m_iNumOps; }
    RunOp* GetOps() const { return m_pOps; }
    RunOp* Entry() const { return m_pOps; }

    // The record that starts at a bytecode offset (a jump target, the start
    // of the function, the instruction after a call or a wait); null when no
    // record starts there.
    RunOp* StartingAt(uint offset) const;
    // The record that runs the instruction at a bytecode offset; null when
    // no instruction starts there.
    RunOp* Running(uint offset) const;

    // Whether the interpreter has put its code addresses in the records.
    bool IsBound() const { return m_bBound; }
    // Puts the interpreter's code into every record: handlers[kind], or for
    // a record that starts a bytecode instruction in the checked form,
    // check.
    void Bind(const void* const* handlers, const void* check);

private:
    RunCode() = default;

    static uint s_iGeneration;

    Funct* m_pFunction = nullptr;
    const Stat* m_pBytecode = nullptr;
    RunOp* m_pOps = nullptr;
    uint m_iNumOps = 0;
    uint m_iId = 0;
    bool m_bChecked = false;
    bool m_bBound = false;
    // Per bytecode word, 1 + a record index, 0 for none: the record to go
    // on with from the instruction starting there, and the record that
    // runs it.
    ExactArray<uint> m_Start;
    ExactArray<uint> m_Run;
    Array<RunCall*> m_Calls;
    Array<RunBlock*> m_Blocks;

    friend class RunTranslator;
};

} // namespace qlr
