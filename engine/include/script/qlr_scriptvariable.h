// Script values and their descriptions: the kinds of value (VType), the
// registered types (VarType), the value word (IVariable) and the description
// of one named storage place (Variable): a module global, a class member, a
// function parameter or local, a constant or a register.
//
// A value word is pointer-sized: it holds a 32-bit integer, a 32-bit float or
// an address (a text, an instance, a vector's floats, an array's elements, a
// handle). Inline storage keeps int, float and vector elements packed at 4
// bytes, so natives can take them as plain C arrays; string, class, class&,
// func and handle elements take a pointer's width each.
#pragma once
#include <cstring>

#include "common/qlr_memoryallocator.h"

namespace qlr {

class ScriptModule;
class ScriptContext;
struct TToken;

// Kinds of value. 0, 1 and 10 are never registered.
enum VType : int {
    VT_INT = 2,
    VT_FLOAT = 3,
    VT_VECTOR = 4,        // the address of three floats (always inline storage)
    VT_STRING = 5,        // the address of a zero-terminated text
    VT_CLASS = 6,         // the address of an Instance, or null
    VT_VOID = 7,          // nothing; also the kind of an untyped Variable
    VT_FUNC = 8,          // a function reference
    VT_CLASSREF = 9,      // the address of a Variable that holds an instance
    VT_HANDLE_FIRST = 11, // 11 to 18: opaque handles (12 visual objects, 13 sounds)
    VT_HANDLE_LAST = 18,
};

// Whether a kind is one of the handle kinds 11 to 18.
inline bool IsHandleKind(uint kind)
{
    return kind >= VT_HANDLE_FIRST && kind <= VT_HANDLE_LAST;
}

// The bytes one element of a kind takes in inline storage: 4 for int, float
// and vector components, a pointer's width for the rest.
inline uint ElementWidth(uint kind)
{
    return kind == VT_INT || kind == VT_FLOAT || kind == VT_VECTOR ? 4u : static_cast<uint>(sizeof(void*));
}

// Variable flags.
enum VariableFlags : ushort {
    VF_CONST = 0x0001,
    VF_GLOBAL = 0x0002,
    VF_INLINE = 0x0004, // the value word holds the address of ArraySize elements
    VF_PROTECTED = 0x0008,
    VF_LOCAL = 0x0010,
    VF_DEFAULT = 0x0040, // parameter with a default value
    VF_MEMBER = 0x0080,
    VF_STATIC = 0x0100,
    VF_REFERENCE = 0x0200,
    VF_OWNED = 0x0400, // Cleanup leaves its strings alone
    VF_OUT = 0x0800,
    VF_INOUT = 0x1000,
};

// One value word. Constructed as zero; the setters clear the whole word
// first, so equal values always give equal words.
struct QLR_API IVariable {
    union {
        int i;
        float f;
        void* p;
        std::uintptr_t w;
    };

    IVariable() : w(0) {}
    IVariable(const IVariable&) = default;
    IVariable& operator=(const IVariable&) = default;

    int GetInt() const { return i; }
    float GetFloat() const { return f; }
    void* GetPtr() const { return p; }
    const char* GetString() const { return static_cast<const char*>(p); }
    void SetInt(int value)
    {
        w = 0;
        i = value;
    }
    void SetFloat(float value)
    {
        w = 0;
        f = value;
    }
    void SetPtr(const void* value) { p = const_cast<void*>(value); }
};

// One registered type of a module.
class QLR_API VarType {
public:
    QLR_SMALLBLOCK_OPERATORS

    // The name is interned in the module chain (or in the module's own pool).
    VarType(ScriptModule* module, VType kind, const char* name);
    VarType(const VarType&) = default;
    VarType& operator=(const VarType&) = default;
    virtual ~VarType() = default;

    uint GetIndex() const { return m_iIndex; }
    VType GetVType() const { return m_Type; }
    uint GetSize() const { return m_iSize; }
    const char* GetName() const { return m_pName; }
    ScriptModule* GetModule() const { return m_pModule; }

protected:
    friend class ScriptModule;
    friend class ScriptContext;

    uint m_iIndex = 0; // position in the module's type table
    VType m_Type;
    ushort m_iUser1 = 0; // kept with the type; nothing reads them
    ushort m_iUser2 = 0;
    uint m_iSize = 0; // bytes of one element
    const char* m_pName = nullptr;
    ScriptModule* m_pModule = nullptr;
};

// The description of one storage place. Plain data: copied and kept by
// value in tables, and taken in bulk from a module's static buffer.
class QLR_API Variable {
public:
    static constexpr ushort NO_TYPE = 0xFFFF;

    IVariable value; // the value, or the address of inline storage
    const char* name = nullptr;
    ushort typeIndex = NO_TYPE;
    ushort kind = VT_VOID;
    short memberIndex = -1; // value slot in every instance, for a member
    ushort flags = 0;
    ushort elementCount = 0; // declared length; 3 for a vector; second size of a 2D array
    ushort arrayLength = 0;  // vectors: declared count (0 is one); first size of a 2D array; else 1
    ScriptModule* module = nullptr;

    const char* GetName() const { return name; }
    uint GetTypeIndex() const { return typeIndex; }
    VType GetVType() const { return static_cast<VType>(kind); }
    bool IsPtr() const { return (flags & VF_INLINE) != 0; }
    bool IsConst() const { return (flags & VF_CONST) != 0; }
    bool IsLocal() const { return (flags & VF_LOCAL) != 0; }
    uint ArraySize() const { return static_cast<uint>(elementCount) * (arrayLength ? arrayLength : 1u); }
    // The bytes of inline storage: ArraySize elements of the kind's width.
    uint StorageBytes() const { return ArraySize() * ElementWidth(kind); }

    VarType* GetType() const;
    void SetType(const VarType* type);

    // Each of the following works on `value` (the Variable's own word when
    // null): its elements are the word itself, or with inline storage the
    // ArraySize elements at the address the word holds.

    // Every element gets the shared empty string (strings) or 0.
    void Clear(IVariable* value) const;
    // Strings read empty but keep allocated buffers; other kinds become 0.
    void Zero(IVariable* value) const;
    // Strings only, unless owned: allocated texts are released and replaced
    // by the shared empty string.
    void Cleanup(IVariable* value = nullptr);

    // Stores the value read from text (or a parser token) into element index
    // of value. False when the text does not fit the kind or the element is
    // out of range; nothing is stored then.
    bool Set(const char* text, IVariable* value, int index) const;
    bool Set(const TToken* token, IVariable* value, int index) const;

    // The address of element index of value (inline storage), or of the word
    // itself; no range check.
    void* ElementAddress(IVariable* value, uint index) const;

private:
    ScriptContext* GetContext() const;
    bool SetNumber(const char* text, bool hex, IVariable* value, int index) const;
    bool SetTypeAddress(const char* name, IVariable* value, int index) const;
    bool SetVector(const char* text, IVariable* value, int index) const;
    bool SetText(const char* text, IVariable* value, int index) const;
    bool ElementInRange(const IVariable* value, int index, uint count) const;
};

// An operand that is a Variable's address is also the address of its value.
static_assert(offsetof(Variable, value) == 0, "the value word comes first");

} // namespace qlr
