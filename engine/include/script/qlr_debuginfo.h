// A module's line table: maps code offsets (from the start of the module's
// static buffer) back to source files and lines. The compiler adds one entry
// for the first statement of each source line, in ascending code order,
// which the lookups by offset rely on.
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_memoryallocator.h"
#include "common/qlr_strings.h"

namespace qlr {

class QLR_API DebugInfo {
public:
    QLR_SMALLBLOCK_OPERATORS

    struct Line {
        uint offset;
        ushort line;
        ushort file; // index into the file names
    };

    DebugInfo() = default;
    DebugInfo(const DebugInfo& other) = default;
    DebugInfo& operator=(const DebugInfo& other) = default;
    ~DebugInfo() = default;

    // Appends {offset, line, file}; each file name is stored once. Answers
    // the new entry's index, or -1 when a table cannot grow.
    int AddDebugLine(const char* fileName, uint line, uint offset);
    // The same for the file of index FileIndex gave.
    int AddDebugLine(int file, uint line, uint offset);
    // The index of the file name, stored when it is new; -1 when the table
    // cannot grow.
    int FileIndex(const char* fileName);
    // The entry covering the offset: the last one at or before it (an
    // offset before the first entry gives the last entry); -1 when empty.
    int GetLineByOffset(uint offset) const;
    // The entry at exactly the offset, or -1.
    int GetExactLineByOffset(uint offset) const;
    // File and line of the covering entry; false for an empty table.
    bool GetLineInfoByOffset(uint offset, const char** fileName, uint* line) const;
    // False, outputs untouched, for an index beyond the table. Either output
    // may be null.
    bool GetLineInfo(int index, const char** fileName, uint* line) const;

    // Adds delta to the offsets of the entries from first on: a function's
    // entries count from its compile buffer until its code has its place.
    void RebaseLines(uint first, uint delta);
    // Drops the entries from first on (a function that keeps no code).
    void RemoveLines(uint first);

    uint GetNumLines() const { return m_Lines.Count(); }
    uint GetNumFiles() const { return m_FileNames.Count(); }
    const Line& GetLine(uint index) const { return m_Lines[index]; }
    const char* GetFileName(uint index) const { return m_FileNames[index].cstr(); }

private:
    int m_iLastFile = -1; // the file of the last entry added
    Array<BaseString<CStrTraits>> m_FileNames;
    Array<Line> m_Lines;
};

} // namespace qlr
