#include "script/qlr_debuginfo.h"

#include <cstring>

namespace qlr {

int DebugInfo::AddDebugLine(const char* fileName, uint line, uint offset)
{
    return AddDebugLine(FileIndex(fileName), line, offset);
}

int DebugInfo::AddDebugLine(int file, uint line, uint offset)
{
    if (file < 0 || static_cast<uint>(file) >= m_FileNames.Count())
        return -1;
    m_iLastFile = file;
    const Line entry{offset, static_cast<ushort>(line), static_cast<ushort>(file)};
    return m_Lines.Insert(entry);
}

int DebugInfo::FileIndex(const char* fileName)
{
    if (!fileName)
        fileName = "";
    // Nearly every entry is of the same file as the one before it.
    if (m_iLastFile >= 0 && std::strcmp(m_FileNames[static_cast<uint>(m_iLastFile)].cstr(), fileName) == 0)
        return m_iLastFile;
    for (uint i = 0; i < m_FileNames.Count(); ++i) {
        if (qlr::strcmp(m_FileNames[i].cstr(), fileName) == 0)
            return static_cast<int>(i);
    }
    return m_FileNames.Insert(BaseString<CStrTraits>(fileName));
}

void DebugInfo::RebaseLines(uint first, uint delta)
{
    for (uint i = first; i < m_Lines.Count(); ++i)
        m_Lines[i].offset += delta;
}

void DebugInfo::RemoveLines(uint first)
{
    while (m_Lines.Count() > first)
        m_Lines.RemoveAt(m_Lines.Count() - 1);
}

int DebugInfo::GetLineByOffset(uint offset) const
{
    const int count = static_cast<int>(m_Lines.Count());
    if (count == 0)
        return -1;
    if (offset < m_Lines[0].offset)
        return count - 1;
    // The last entry whose offset is not above the wanted one.
    int lo = 0;
    int hi = count - 1;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (m_Lines[static_cast<uint>(mid)].offset <= offset)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

int DebugInfo::GetExactLineByOffset(uint offset) const
{
    int lo = 0;
    int hi = static_cast<int>(m_Lines.Count()) - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const uint at = m_Lines[static_cast<uint>(mid)].offset;
        if (at == offset)
            return mid;
        if (at < offset)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

bool DebugInfo::GetLineInfoByOffset(uint offset, const char** fileName, uint* line) const
{
    return GetLineInfo(GetLineByOffset(offset), fileName, line);
}

bool DebugInfo::GetLineInfo(int index, const char** fileName, uint* line) const
{
    if (index < 0 || static_cast<uint>(index) >= m_Lines.Count())
        return false;
    const Line& entry = m_Lines[static_cast<uint>(index)];
    if (fileName)
        *fileName = entry.file < m_FileNames.Count() ? m_FileNames[entry.file].cstr() : "";
    if (line)
        *line = entry.line;
    return true;
}

} // namespace qlr
