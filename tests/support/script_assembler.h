// A test-side assembler for script bytecode: instructions and labels are
// collected, branch offsets resolved, and the code placed in a module's
// static buffer and given to a function, as the compiler would leave it.
// Helpers build the functions, classes and call references such code runs
// with. Used by the script tests and the script benchmark.
#pragma once
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <vector>

#include "script/qlr_bytecode.h"
#include "script/qlr_scriptcontext.h"

namespace qlr_test {

class ScriptAssembler {
public:
    using W = qlr::CodeWord;

    explicit ScriptAssembler(qlr::ScriptModule* module) : m_module(module) {}

    // Operands: a Variable's address, or a member-reference index.
    static W V(const qlr::Variable* variable) { return reinterpret_cast<W>(variable); }
    static W Ref(int memberRef) { return static_cast<W>(memberRef); }
    static W Module(const qlr::ScriptModule* module) { return reinterpret_cast<W>(module); }
    static W FloatBits(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }
    static W IntBits(int value) { return static_cast<uint32_t>(value); }

    // --- labels
    int NewLabel()
    {
        m_labels.push_back(-1);
        return static_cast<int>(m_labels.size()) - 1;
    }
    void Bind(int label) { m_labels.at(static_cast<size_t>(label)) = static_cast<int>(m_code.size()); }
    // The word position the next instruction takes.
    size_t Position() const { return m_code.size(); }

    // --- instructions
    // Any instruction: header with the given length in bytes (0: the words
    // given, header included), then the words.
    void Raw(uint opcode, int imm, std::initializer_list<W> words, uint lengthBytes = 0)
    {
        const uint length = lengthBytes ? lengthBytes : static_cast<uint>((words.size() + 1) * qlr::CODE_WORD);
        m_code.push_back(qlr::Stat::MakeHeader(opcode, length, imm));
        m_code.insert(m_code.end(), words.begin(), words.end());
    }
    void RawWords(uint opcode, int imm, const std::vector<W>& words)
    {
        const uint length = static_cast<uint>((words.size() + 1) * qlr::CODE_WORD);
        if (length > 0xFF)
            throw std::length_error("instruction longer than 255 bytes");
        m_code.push_back(qlr::Stat::MakeHeader(opcode, length, imm));
        m_code.insert(m_code.end(), words.begin(), words.end());
    }
    void Nop() { Raw(qlr::OP_NOP, 0, {}); }
    void Line(int index) { Raw(qlr::OP_LINE, index, {}); }
    void Rts() { Raw(qlr::OP_RTS, 0, {}); }
    // wait with a float operand, or with none (0).
    void Wait(W time = 0) { Raw(qlr::OP_WAIT, 0, {time}); }
    void Jump(int label) { Branch(qlr::OP_JUMP, label); }
    // bge, bgt, ble, blt, beq, bne or jump to a label.
    void Branch(uint opcode, int label)
    {
        m_fixups.push_back({m_code.size(), label});
        Raw(opcode, 0, {});
    }
    // Opcodes 29 to 45: A, B and the immediate.
    void Op3(uint opcode, W a, W b, int imm = 0)
    {
        m_code.push_back(qlr::Stat::MakeHeader(opcode, 3 * qlr::CODE_WORD, imm));
        m_code.push_back(a);
        m_code.push_back(b);
    }
    // Opcodes 46 and up: A, B, C.
    void Op4(uint opcode, W a, W b, W c)
    {
        m_code.push_back(qlr::Stat::MakeHeader(opcode, 4 * qlr::CODE_WORD, 0));
        m_code.push_back(a);
        m_code.push_back(b);
        m_code.push_back(c);
    }
    void Imove(W value, W destination) { Raw(qlr::OP_IMOVE, 0, {value, destination}); }
    void Inc(W operand) { Raw(qlr::OP_INC, 0, {operand}); }
    void Dec(W operand) { Raw(qlr::OP_DEC, 0, {operand}); }
    // push, pushc, pushs, pushv, pop, popc, pops or popv of count elements.
    void Stack(uint opcode, const qlr::Variable* variable, int count = 1) { Raw(opcode, count, {V(variable)}); }
    // call: a call reference with its flags, the register-save mask and the
    // arguments.
    void Call(int callRef, uint flags, uint mask, const std::vector<W>& args)
    {
        std::vector<W> words{mask};
        words.insert(words.end(), args.begin(), args.end());
        RawWords(qlr::OP_CALL, static_cast<int>(callRef | flags), words);
    }
    void TCall(int callRef, const std::vector<W>& args, uint mask = 0)
    {
        std::vector<W> words{mask};
        words.insert(words.end(), args.begin(), args.end());
        RawWords(qlr::OP_TCALL, callRef, words);
    }
    // ncall or ncalli: direct Variables.
    void NCall(uint opcode, int callRef, const std::vector<const qlr::Variable*>& args)
    {
        std::vector<W> words;
        for (const qlr::Variable* v : args)
            words.push_back(V(v));
        RawWords(opcode, callRef, words);
    }
    void ICall(int callRef, uint flags, const std::vector<W>& args)
    {
        RawWords(qlr::OP_ICALL, static_cast<int>(callRef | flags), args);
    }
    void New(const qlr::ScriptModule* owner, uint typeIndex, W destination, const std::vector<W>& args = {})
    {
        std::vector<W> words{Module(owner), destination};
        words.insert(words.end(), args.begin(), args.end());
        RawWords(qlr::OP_NEW, static_cast<int>(typeIndex), words);
    }
    void Delete(W operand) { Raw(qlr::OP_DELETE, 0, {operand}); }

    // Resolves the labels, copies the code into the module's static buffer
    // (aligned for words) and gives it to the function. Null when the
    // buffer is full.
    const qlr::Stat* Place(qlr::Funct* function)
    {
        for (const Fixup& f : m_fixups) {
            const int target = m_labels.at(static_cast<size_t>(f.label));
            if (target < 0)
                throw std::logic_error("unbound label");
            const int offset = target - static_cast<int>(f.at);
            W& header = m_code[f.at];
            header = qlr::Stat::MakeHeader(static_cast<uint>(header & 0xFF), static_cast<uint>(header >> 8 & 0xFF),
                                           offset);
        }
        const size_t bytes = m_code.size() * sizeof(W);
        qlr::StaticBuffer* buffer = m_module->GetStaticBuffer();
        auto* raw = static_cast<char*>(buffer->AllocData(static_cast<uint>(bytes + sizeof(W))));
        if (!raw)
            return nullptr;
        auto at = reinterpret_cast<std::uintptr_t>(raw);
        at = (at + sizeof(W) - 1) & ~(std::uintptr_t(sizeof(W)) - 1);
        if (bytes)
            std::memcpy(reinterpret_cast<void*>(at), m_code.data(), bytes);
        auto* code = reinterpret_cast<const qlr::Stat*>(at);
        if (function) {
            function->SetCode(code, static_cast<uint>(bytes));
            function->SetFlags(function->GetFlags() | qlr::FF_BODY);
        }
        return code;
    }

    const std::vector<W>& Words() const { return m_code; }

private:
    struct Fixup {
        size_t at;
        int label;
    };
    qlr::ScriptModule* m_module;
    std::vector<W> m_code;
    std::vector<int> m_labels;
    std::vector<Fixup> m_fixups;
};

// --- building what compiled code runs with

// A function of the module: parameters of the given types (single values,
// with their own storage; vectors single), a return variable of the given
// type or none, and the flags. Not registered anywhere.
inline qlr::Funct* MakeScriptFunction(qlr::ScriptModule* module, const char* name,
                                      const std::vector<qlr::VarType*>& params, qlr::VarType* result,
                                      uint flags = qlr::FF_BODY)
{
    auto* f = new qlr::Funct(flags, module->AddString(name));
    f->SetModule(module);
    for (qlr::VarType* type : params)
        f->AddVariable(module->AllocVariable(type, type->GetVType() == qlr::VT_VECTOR ? 0 : 1, true, 0));
    f->SetNumParameters(static_cast<uint>(params.size()));
    if (result)
        f->SetReturnVariable(module->AllocVariable(result, result->GetVType() == qlr::VT_VECTOR ? 0 : 1, true, 0));
    return f;
}

// A global function of the module; its 1-based index comes back in index.
inline qlr::Funct* AddScriptFunction(qlr::ScriptModule* module, const char* name,
                                     const std::vector<qlr::VarType*>& params, qlr::VarType* result,
                                     uint flags = qlr::FF_BODY, int* index = nullptr)
{
    qlr::Funct* f = MakeScriptFunction(module, name, params, result, flags);
    const int at = module->AddFunction(f);
    if (index)
        *index = at + 1;
    return f;
}

// A call reference to global function index (1-based) of the module.
inline int FunctionRef(qlr::ScriptModule* from, qlr::ScriptModule* owner, int index)
{
    return from->AddCallRef(qlr::CallRef{owner, static_cast<qlr::ushort>(index), 0, nullptr});
}

// A call reference to method index (1-based) of the class, through the
// holder variable.
inline int MethodRef(qlr::ScriptModule* from, qlr::Class* cls, int index, qlr::Variable* holder)
{
    return from->AddCallRef(qlr::CallRef{cls->GetModule(), static_cast<qlr::ushort>(index),
                                         static_cast<qlr::ushort>(cls->GetIndex()), holder});
}

} // namespace qlr_test
