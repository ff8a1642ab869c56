// The encoding of compiled script code. An instruction is a run of
// pointer-sized words: word 0 is the header (opcode in bits 0-7, the
// instruction's length in bytes in bits 8-15, a signed 16-bit immediate in
// bits 16-31), the words after it are operands. An operand word is a
// Variable address, a member-reference index below
// ScriptModule::OPERAND_LIMIT, or an immediate.
#pragma once
#include <cstdint>

#include "qlr_api.h"

namespace qlr {

using CodeWord = std::uintptr_t;
static constexpr uint CODE_WORD = static_cast<uint>(sizeof(CodeWord));

enum Opcode : uint {
    OP_NOP = 0,
    OP_WAIT = 1,   // word 1: float operand or 0
    OP_JUMP = 2,   // imm: offset in words from the jump itself
    OP_TCALL = 3,  // imm: call ref; word 1: register-save mask; words 2..: arguments
    OP_NCALL = 4,  // imm: call ref; words 1..: direct Variables
    OP_NCALLI = 5, // as ncall, on the reference's instance
    OP_CALL = 6,   // imm: call ref and flags; word 1: register-save mask; words 2..: arguments
    OP_ICALL = 7,  // imm: call ref and flags; words 1..: arguments
    OP_RTS = 8,
    OP_BGE = 9,
    OP_BGT = 10,
    OP_BLE = 11,
    OP_BLT = 12,
    OP_BEQ = 13,
    OP_BNE = 14,
    OP_NEW = 15,    // word 1: module; imm: type index; word 2: destination; words 3..: arguments
    OP_DELETE = 16, // word 1: instance operand
    OP_LINE = 17,   // imm: line index
    OP_IMOVE = 18,  // word 1: immediate; word 2: destination
    OP_INC = 19,
    OP_DEC = 20,
    OP_PUSH = 21, // word 1: direct Variable; imm: count
    OP_PUSHC = 22,
    OP_PUSHS = 23,
    OP_PUSHV = 24,
    OP_POP = 25,
    OP_POPC = 26,
    OP_POPS = 27,
    OP_POPV = 28,
    // Three words: header, A, B.
    OP_NONE3 = 29,
    OP_MOVE = 30,
    OP_MOVEI = 31,
    OP_MOVES = 32,
    OP_MOVEV = 33,
    OP_MOVEA = 34,
    OP_MOVEFR = 35,
    OP_MOVETR = 36,
    OP_CITF = 37,
    OP_CFTI = 38,
    OP_IFV = 39, // imm: element index
    OP_ITV = 40, // imm: element index
    OP_CMPI = 41,
    OP_CMPF = 42,
    OP_CMPV = 43,
    OP_CMPS = 44,
    OP_SIZEOF = 45,
    // Four words: header, A, B, C.
    OP_NONE4 = 46,
    OP_CLAMPF = 47,
    OP_CLAMPI = 48,
    OP_FFV = 49,
    OP_FTV = 50,
    OP_CFV = 51,
    OP_CTV = 52,
    OP_MODI = 53,
    OP_ADDI = 54,
    OP_ADDF = 55,
    OP_ADDV = 56,
    OP_ADDS = 57,
    OP_ANDI = 58,
    OP_ORI = 59,
    OP_EORI = 60,
    OP_LSLI = 61,
    OP_ASRI = 62,
    OP_SUBI = 63,
    OP_SUBF = 64,
    OP_SUBV = 65,
    OP_MULI = 66,
    OP_MULF = 67,
    OP_CROSSV = 68,
    OP_SCALEV = 69,
    OP_DOTV = 70,
    OP_DIVI = 71,
    OP_DIVF = 72,
    OP_COUNT = 73,
};

// Flags of a call instruction's immediate (the low 13 bits index the
// module's call-reference table).
enum CallFlags : uint {
    CALL_REF_MASK = 0x1FFF,
    CALL_DIRECT = 0x2000,  // icall: a native entry called without a frame
    CALL_COPY = 0x4000,    // call: copy the arguments into the parameters
    CALL_RESOLVE = 0x8000, // the arguments hold member references
};

// Compare flags.
enum CompareFlags : uint {
    CMP_GREATER = 0x00, // also unordered
    CMP_LESS = 0x01,
    CMP_EQUAL = 0x40,
};

// The flags a compare leaves for the difference it computed (b - a).
constexpr uint CompareFlagsOf(int difference)
{
    return difference == 0 ? CMP_EQUAL : difference < 0 ? CMP_LESS : CMP_GREATER;
}
constexpr uint CompareFlagsOf(float difference)
{
    return difference == 0.0f ? CMP_EQUAL : difference < 0.0f ? CMP_LESS : CMP_GREATER;
}

// The three outcomes of a compare by index (greater, less, equal), as the
// run records count them, and the flags each leaves.
constexpr uint CompareOutcomeFlags(uint outcome)
{
    return outcome == 2u ? CMP_EQUAL : outcome == 1u ? CMP_LESS : CMP_GREATER;
}

// Whether a branch (bge to bne) jumps on the flags a compare left.
constexpr bool BranchTaken(uint opcode, uint flags)
{
    switch (opcode) {
    case OP_BGE:
        return !(flags & CMP_LESS);
    case OP_BGT:
        return flags == CMP_GREATER;
    case OP_BLE:
        return (flags & (CMP_LESS | CMP_EQUAL)) != 0;
    case OP_BLT:
        return flags == CMP_LESS;
    case OP_BEQ:
        return flags == CMP_EQUAL;
    default:
        return !(flags & CMP_EQUAL);
    }
}

// Bits of a line instruction's immediate.
enum LineFlags : uint {
    LINE_INDEX_MASK = 0x0FFF,
    LINE_BREAKPOINT = 0x4000,
    LINE_ONE_SHOT = 0x8000,
};

// Register-save mask of call and tcall: a 4-bit count per register kind.
enum RegisterMaskShift : uint {
    SAVE_INT_SHIFT = 0,
    SAVE_FLOAT_SHIFT = 4,
    SAVE_CLASS_SHIFT = 8,
    SAVE_STRING_SHIFT = 12,
    SAVE_VECTOR_SHIFT = 16,
};

// One instruction, read in place from a module's code.
struct Stat {
    CodeWord header;

    uint Opcode() const { return static_cast<uint>(header & 0xFF); }
    // The length byte (bytes, header included).
    uint Length() const { return static_cast<uint>((header >> 8) & 0xFF); }
    int Imm() const { return static_cast<int16_t>(static_cast<uint16_t>(header >> 16)); }
    uint UImm() const { return static_cast<uint>((header >> 16) & 0xFFFF); }
    // Word i of the instruction (0 is the header).
    CodeWord Word(uint i) const { return (&header)[i]; }
    const CodeWord* Words() const { return &header; }

    static constexpr CodeWord MakeHeader(uint opcode, uint lengthBytes, int imm)
    {
        return static_cast<CodeWord>((opcode & 0xFF) | ((lengthBytes & 0xFF) << 8) |
                                     ((static_cast<uint>(imm) & 0xFFFF) << 16));
    }
    // Words taken by the fixed-size opcodes 29 and up: 3 for 29-45, 4 for
    // the rest; 0 for the opcodes that carry their length.
    static constexpr uint FixedWords(uint opcode) { return opcode < OP_NONE3 ? 0 : opcode < OP_NONE4 ? 3 : 4; }
};

// The listing's mnemonic of an opcode; null for the unnamed ones (17, 29,
// 46 and 73 up).
QLR_API const char* OpcodeMnemonic(uint opcode);

} // namespace qlr
