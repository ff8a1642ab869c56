// The definition of one typed property: its type, its name, its default as
// text, the editor control that edits it with the editor's parameters, a
// label and an optional table of named values. Property classes, sources
// and collections (resources/qlr_basesource.h) are built from these; the
// string tables keep copies of such definitions for their properties.
#pragma once
#include "common/qlr_memory.h"

namespace qlr {

// Property types. Bit 31 of a stored type marks an array property.
enum DataVarType : uint {
    DVT_UNKNOWN = 0,
    DVT_FLOAT = 1,
    DVT_VECTOR2 = 2,
    DVT_VECTOR3 = 3,
    DVT_VECTOR = 4,
    DVT_MATRIX = 5,
    DVT_UNNAMED_6 = 6,
    DVT_COLOR = 7,
    DVT_INT = 8,
    DVT_TEXTURE = 9, // the value belongs to the user of the source
    DVT_BOOL = 10,
    DVT_STRING = 11,
    DVT_UNNAMED_12 = 12,
    DVT_FLAGS = 13, // the value belongs to the user of the source
    DVT_ARRAY = 0x80000000u,
    // The two types whose values the holder of a value slot does not own.
    DVT_UNOWNED_9 = DVT_TEXTURE,
    DVT_UNOWNED_13 = DVT_FLAGS,
};

// The text of a type ("Float", "Vector2", ...); the empty text for the
// unnamed and unknown values.
QLR_API const char* VariableTypeToString(DataVarType type);

// One named value of a property: integer, float or colour, as the property's
// type reads it.
struct ParmEnum {
    const char* name;
    const void* reserved; // unused
    union {
        int i;
        float f;
        float color[4];
    } value;
};

class QLR_API BaseVariableDef {
public:
    QLR_MEMORY_OPERATORS

    BaseVariableDef() = default;
    // enums: a null-terminated list of named values, or null.
    BaseVariableDef(DataVarType type, const char* name, const char* defaultValue, const char* editor,
                    const char* editorParams, const char* label, const ParmEnum* const* enums)
        : m_Type(type), m_Name(name), m_Default(defaultValue), m_Editor(editor), m_EditorParams(editorParams),
          m_Label(label), m_pEnums(enums)
    {
    }

    bool IsArray() const { return (m_Type & DVT_ARRAY) != 0; }
    DataVarType Type() const { return DataVarType(m_Type & ~DVT_ARRAY); }

    // Copies the type, the five texts and the named values into target,
    // each non-null text interned in the global string pool (when the pool
    // exists), so the copy does not depend on this object's storage. The
    // target's index is left alone.
    void CopyStatic(BaseVariableDef& target) const;
    // Whether this copy holds a text wherever the source does (the pool
    // answers null for a text memory refused).
    bool HasTextsOf(const BaseVariableDef& source) const;

    // The first named value of that name (by address or equal text), or null.
    const ParmEnum* FindEnum(const char* name) const;
    bool FindEnumInteger(const char* name, int& value) const;
    // The name of the first entry whose integer is value, or null.
    const char* FindEnumInteger(int value) const;
    bool FindEnumScalar(const char* name, float& value) const;
    const char* FindEnumScalar(float value) const;
    // The colour as red, green, blue and alpha.
    bool FindEnumColor(const char* name, float (&rgba)[4]) const;

    DataVarType m_Type = DVT_UNKNOWN;
    uint m_iIndex = 0; // the position in the owning class, set when added
    const char* m_Name = nullptr;
    const char* m_Default = nullptr;
    const char* m_Editor = nullptr;
    const char* m_EditorParams = nullptr;
    const char* m_Label = nullptr;
    const ParmEnum* const* m_pEnums = nullptr;
};

} // namespace qlr
