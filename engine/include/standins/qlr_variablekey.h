// Stand-in for the script variable: what the hash-map key comparison and hash
// look at, and what the console sets and shows. The script language's own
// Variable replaces this header.
#pragma once
#include <cstring>

#include "common/qlr_memory.h"

namespace qlr {

struct TToken;

// The script type code of strings.
enum VarTypeCode : ushort { VT_STRING = 5 };

class Variable {
public:
    Variable() = default;
    Variable(const Variable&) = default;
    Variable& operator=(const Variable&) = default;
    virtual ~Variable() = default;

    // Assigns the value a parser token spells; false when it cannot be
    // assigned (this stand-in assigns nothing).
    virtual bool Set(const TToken& token, int flags)
    {
        (void)token;
        (void)flags;
        return false;
    }
    // Writes the current value as text into buffer (size bytes, terminated).
    virtual void GetValueText(char* buffer, int size) const
    {
        if (buffer && size > 0)
            buffer[0] = 0;
    }
    ushort GetTypeCode() const { return m_iType; }

    ushort m_iType = 0;      // the type number
    bool m_bPointer = false; // holds a pointer (or reference) to its value
    uint m_iCount = 1;       // elements
    uint m_iArrayLength = 0; // 0 for a variable that is not an array
    uint m_iTypeSize = 0;    // bytes of one element
    void* m_pData = nullptr;

    bool IsArray() const { return m_iArrayLength != 0; }
    uint GetElementCount() const { return m_iCount * (m_iArrayLength ? m_iArrayLength : 1); }

    // Orders by type number, then non-pointers before pointers; two plain
    // variables by the address of their data, pointer and array variables by
    // element count and then by the bytes of their values. 0 means equal.
    int Compare(const Variable& other) const
    {
        if (m_iType != other.m_iType)
            return m_iType < other.m_iType ? -1 : 1;
        if (m_bPointer != other.m_bPointer)
            return m_bPointer ? 1 : -1;
        if (ComparesByAddress() && other.ComparesByAddress()) {
            auto a = reinterpret_cast<std::uintptr_t>(m_pData);
            auto b = reinterpret_cast<std::uintptr_t>(other.m_pData);
            return a < b ? -1 : (a > b ? 1 : 0);
        }
        uint count = GetElementCount();
        uint otherCount = other.GetElementCount();
        if (count != otherCount)
            return count < otherCount ? -1 : 1;
        uint bytes = count * m_iTypeSize;
        if (bytes == 0 || m_pData == other.m_pData)
            return 0;
        int c = std::memcmp(m_pData, other.m_pData, bytes);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }

    // The type number in the top byte over the first word of the value;
    // variables compared by address hash that address instead, so equal
    // variables always hash alike.
    uint GetHashValue() const
    {
        uint word = 0;
        if (ComparesByAddress()) {
            word = static_cast<uint>(reinterpret_cast<std::uintptr_t>(m_pData));
        } else if (m_pData) {
            uint bytes = GetElementCount() * m_iTypeSize;
            std::memcpy(&word, m_pData, bytes < 4 ? bytes : 4);
        }
        return (static_cast<uint>(m_iType) << 24) | word;
    }

private:
    bool ComparesByAddress() const { return !m_bPointer && !IsArray(); }
};

// Hash-map key kind for script variables (the map holds Variable pointers).
struct VariableHashTraits {
    static uint Hash(const Variable* v) { return v->GetHashValue(); }
    static bool Equal(const Variable* a, const Variable* b) { return a == b || a->Compare(*b) == 0; }
};

} // namespace qlr
