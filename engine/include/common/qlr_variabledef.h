// The definition of one typed property (a name, a type and editor texts), as
// the world's entity definitions use it. The string tables keep copies of
// such definitions for the properties of their texts. This small form holds
// what those copies need until the world subsystem brings the full one.
#pragma once
#include "common/qlr_memory.h"

namespace qlr {

// The property types the string tables give meaning to. Values of the types
// 9 and 13 are not owned by whoever stores them.
enum DataVarType : int {
    DVT_FLOAT = 1,
    DVT_INT = 8,
    DVT_UNOWNED_9 = 9,
    DVT_BOOL = 10,
    DVT_STRING = 11,
    DVT_UNOWNED_13 = 13,
};

class QLR_API BaseVariableDef {
public:
    QLR_MEMORY_OPERATORS

    BaseVariableDef() = default;
    BaseVariableDef(DataVarType type, const char* name, const char* text1, const char* text2, const char* text3,
                    const char* label, const void* enumTable)
        : m_Type(type), m_Name(name), m_Text1(text1), m_Text2(text2), m_Text3(text3), m_Label(label),
          m_pEnumTable(enumTable)
    {
    }

    // Copies the type, the five texts and the enumeration table into target,
    // each non-null text interned in the global string pool first (when the
    // pool exists), so the copy does not depend on this object's storage.
    // The target's index word is left alone.
    void CopyStatic(BaseVariableDef& target) const;

    DataVarType m_Type = DataVarType(0);
    int m_iIndex = 0; // set by the definition's owner
    const char* m_Name = nullptr;
    const char* m_Text1 = nullptr;
    const char* m_Text2 = nullptr;
    const char* m_Text3 = nullptr;
    const char* m_Label = nullptr;
    const void* m_pEnumTable = nullptr;
};

} // namespace qlr
