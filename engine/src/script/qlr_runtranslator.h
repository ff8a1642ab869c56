// Turns a function's bytecode into its run form (script/qlr_runcode.h):
// decodes the instructions, finds where execution can start (the entry,
// jump targets, the instructions after calls and waits), works out which
// registers and call results are still to be read after each call, and
// writes the records, joining the pairs and triples the code generator
// emits together unless the form is the checked one.
#pragma once
#include <vector>

#include "script/qlr_runcode.h"

namespace qlr {

class ScriptContext;
struct CallRef;

class RunTranslator {
public:
    RunTranslator(Funct* function, bool checked);
    // The run form; null when memory is refused.
    RunCode* Translate();

private:
    struct Instruction {
        uint at; // byte offset
        uint opcode;
        uint words; // words the instruction takes, header included
        const CodeWord* w;
        bool entry = false; // execution may start here
        bool bad = false;   // cannot run: it is cut off by the end of the code
        // Call-like instructions: registers, and results of other calls,
        // that code after the instruction reads before writing them.
        RunRegisters live;
        std::vector<Variable*> pending;
    };
    // An operand of the record being built that is a member reference.
    struct Reference {
        int slot; // 0 a, 1 b, 2 c
        CodeWord index;
    };

    void Decode();
    void MarkEntries();
    void Liveness();
    void Emit();
    RunCode* Link();

    // The instruction at a byte offset, or -1.
    int IndexAt(std::uintptr_t offset) const;
    // The instruction a jump or branch goes to, or -1 when none starts
    // there.
    int TargetOf(uint i) const;
    bool IsEntry(uint i) const { return i < m_Code.size() && m_Code[i].entry; }

    // What operand words name.
    Variable* VariableOf(CodeWord word) const;
    bool IsConstantInt(CodeWord word) const;
    bool IsConstantString(CodeWord word) const;
    bool IsAddressKind(CodeWord word) const;
    bool RegisterOf(CodeWord word, uint& kind, uint& number) const;
    const CallRef* CallRefOf(const Instruction& in) const;
    // The result Variable a call-like instruction writes (null for none and
    // for the shared "__void").
    Variable* ResultOf(const Instruction& in) const;

    // Records: the one being built takes operands, then is appended after
    // its resolving record when some of them are member references.
    RunOp& Begin(uint kind, uint first);
    void Operand(int slot, CodeWord word);
    void Finish(uint first, uint last, int target = -1, int next = -1);
    RunCall* NewCall(uint i);
    void Blocks(uint first, uint last, RunCall* call);

    void EmitOne(uint i);
    bool TryFusedCall(uint i, uint& last);
    bool TryPops(uint i, uint& last);
    bool TryCompareBranch(uint i);
    bool TryStep(uint i, uint& resume);
    bool TryMultiplyAdd(uint i);
    bool TryIntegerAdd(uint i);
    bool TryReturn(uint i);
    // An addi or subi of a constant between direct operands: the constant
    // as a number to add.
    bool IsConstantStep(uint i, int& delta) const;

    Funct* m_pFunction;
    ScriptModule* m_pModule;
    ScriptContext* m_pContext;
    bool m_bChecked;
    const char* m_pCode;
    uint m_iSize;
    std::vector<Instruction> m_Code;
    std::vector<int> m_IndexOfWord; // per code word: the instruction starting there, or -1

    std::vector<RunOp> m_Ops;
    std::vector<int> m_TargetOf;   // per record: the instruction it jumps to, or -1
    std::vector<int> m_NextOf;     // per record: the instruction it goes on with, or -1
    std::vector<std::vector<RunBlock>> m_BlockOf; // per record: the blocks of RK_BLOCK
    std::vector<int> m_StartOf;    // per instruction: the record its group starts with, or -1
    std::vector<int> m_RunBy;      // per instruction: the record that runs it, or -1
    std::vector<RunCall*> m_Calls;

    RunOp m_Building{};
    std::vector<Reference> m_References;
    bool m_bFailed = false;
};

} // namespace qlr
