// The text listing of compiled code: a head line per function, one line per
// instruction with its source line, its byte offset in the module's static
// buffer, its mnemonic and operands, and comments where the source file or
// line changes. Static members only: one listing is open at a time, written
// by the compiler whose listing flag is set.
#pragma once
#include "script/qlr_bytecode.h"
#include "script/qlr_scriptclass.h"

namespace qlr {

class CCompiler;
class ScriptModule;
class VFile;

class QLR_API ScriptListing {
public:
    // Opens the listing at path for the compiler's module (through the
    // engine's file system when there is one). False when it cannot be
    // written.
    static bool Init(const CCompiler* compiler, const char* path);
    static void Close();
    static bool IsOpen() { return m_fFile != nullptr; }

    // The comment naming the source line of line-table entry index.
    static void AddSourceLine(uint index);
    // The head of a function (a method when the class is given).
    static void Add(const Class* cls, const Funct* function);
    // One instruction.
    static void Add(const Stat* stat);
    // Pieces: an operand, an immediate, a float immediate, a text.
    static void Add(const Variable* variable);
    static void Add(int value);
    static void Add(float value);
    static void Add(const char* text);

private:
    // Writes the operands of a statement by a pattern (A, B, C: operand
    // words; I: the immediate).
    static void Operands(const char* pattern, const Stat* stat);
    static void DumpFunctionCall(const Class* cls, const Funct* function, const CodeWord* args, uint count);
    // The Variable an operand names: a member reference resolves to its
    // member.
    static const Variable* GetVar(CodeWord operand);
    static void Write(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void Flush();

    static VFile* m_fFile;
    static const CCompiler* m_pCompiler;
    static ScriptModule* m_pModule;
    static uint m_iDebugOffset; // the current function's first line-table entry

    static int m_iLastMarker;
    static char m_LastFile[256];
    static uint m_iLine;          // the current source line
    static int m_iLastSourceLine; // the entry AddSourceLine wrote last
    static char m_Buffer[8192];
    static uint m_iBuffered;
};

} // namespace qlr
