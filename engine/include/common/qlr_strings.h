// The engine's string handle (CStr), its 8- and 16-bit string functions and
// the owning strings (BaseString over CStrTraits and WStrTraits).
//
// One hash serves the whole engine: h = h * 37 + c over the characters taken
// as signed bytes, with 32-bit wrap-around. Ordering compares unsigned bytes.
#pragma once
#include <cstring>
#include <type_traits>

#include "common/qlr_memory.h"

namespace qlr {

// One unit of the engine's wide text: a UTF-16 code unit. The platform's
// wchar_t is 32 bits wide here, while wide texts in files, string tables and
// widgets are 16-bit units, so the engine uses its own unit type.
using wchar = char16_t;

// ---------------------------------------------------------------------------
// Free functions on 8-bit strings. Arguments must not be null.

// The engine's one case fold: 'A'..'Z' become 'a'..'z', every other byte
// stays. No locale: the C library's tolower depends on it and is undefined
// for negative char values.
constexpr char FoldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Byte by byte as unsigned values; -1, 0 or 1.
QLR_API int strcmp(const char* a, const char* b);
// A null text before every other text, then byte by byte (equal addresses
// are equal); only the sign counts. Inline: sorted sets of texts compare
// with it on every insertion and search.
inline int CompareNullFirst(const char* a, const char* b)
{
    if (a == b)
        return 0;
    if (!a)
        return -1;
    if (!b)
        return 1;
    return std::strcmp(a, b);
}
// Folds only 'A'..'Z' (no locale) and answers the difference of the folded
// bytes where the texts part; callers test only the sign or zero.
QLR_API int qlr_strcmpi(const char* a, const char* b);
QLR_API uint strlen(const char* s);
QLR_API char* strcpy(char* dst, const char* src);
QLR_API char* strcat(char* dst, const char* src);
// First byte equal to the low 8 bits of c; c = 0 finds the terminator.
QLR_API const char* strchr(const char* s, int c);
// Last byte that, read as a signed byte, equals c. The terminator is never
// found, and a byte above 127 only by its negative value.
QLR_API const char* strrchr(const char* s, int c);
inline char* strchr(char* s, int c)
{
    return const_cast<char*>(strchr(static_cast<const char*>(s), c));
}
inline char* strrchr(char* s, int c)
{
    return const_cast<char*>(strrchr(static_cast<const char*>(s), c));
}

// Free functions on 16-bit strings. Widening zero-extends each byte.
QLR_API void estrcnv(wchar* dst, const char* src);
QLR_API uint estrlen(const wchar* s);
QLR_API void estrcpy(wchar* dst, const wchar* src);
QLR_API void estrcat(wchar* dst, const wchar* src);

// Blocks of zero-terminated strings packed one after another.
// The number of zero bytes among the first `bytes` bytes of the block.
// A name that stays below the folder it is taken in: not empty, not
// starting with a separator or a dot, no drive or mount (':'), no control
// characters and no ".." part.
QLR_API bool IsConfinedRelativeName(const char* name);

QLR_API uint CountStrings(const char* block, uint bytes);
// table[0..count-1] = the starts of the first count strings of the block.
QLR_API void InitStringPool(const char** table, const char* block, uint count);

// ---------------------------------------------------------------------------
// A non-owning handle on a zero-terminated 8-bit text. A null handle and a
// handle on an empty text are different states.
class QLR_API CStr {
public:
    CStr() : m_str(nullptr) {}
    CStr(const char* text) : m_str(text) {}
    CStr(const CStr&) = default;

    CStr operator=(const CStr& other)
    {
        m_str = other.m_str;
        return *this;
    }
    CStr operator=(const char* text)
    {
        m_str = text;
        return *this;
    }

    const char* cstr() const { return m_str; }
    bool IsNull() const { return m_str == nullptr; }
    bool IsEmpty() const { return m_str == nullptr || *m_str == 0; }
    uint Length() const { return m_str ? qlr::strlen(m_str) : 0; }
    // No check of null or bounds.
    char operator[](int i) const { return m_str[i]; }

    // Steps one character on, never past the terminator; answers the handle
    // after the step.
    CStr operator++(int)
    {
        if (m_str && *m_str)
            ++m_str;
        return *this;
    }
    // Steps up to n characters on, stopping on the terminator.
    CStr operator+=(int n)
    {
        if (m_str)
            while (n-- > 0 && *m_str)
                ++m_str;
        return *this;
    }

    // A null handle comes before every other; equal pointers are equal.
    int cmp(CStr other) const;
    // As cmp, without case; a byte difference rather than -1/0/1.
    int cmpi(CStr other) const;
    int ncmp(CStr other, unsigned n) const;

    bool operator==(const CStr& other) const { return Equals(other.m_str); }
    bool operator==(const char* other) const { return Equals(other); }
    bool operator!=(const CStr& other) const { return !Equals(other.m_str); }
    bool operator!=(const char* other) const { return !Equals(other); }
    bool operator<(const CStr& other) const;
    bool operator>(const CStr& other) const;

    // 0 for a null handle.
    uint GetHashValue() const;

    // The default only for a null handle; text that is no number gives 0.
    int ToInt(int def = 0) const;
    float ToFloat(float def = 0.0f) const;
    double ToDouble(double def = 0.0) const;

    const char* strstr(CStr pattern) const;
    const char* strchr(int c) const;
    const char* strrchr(int c) const;

    // The text interned in the global string pool g_pStatic (null stays
    // null, and so does everything while no pool exists); equal texts give
    // equal pointers.
    CStr Static() const;

    // Reads nothing.
    int scanf(const char* format, ...) const;

private:
    bool Equals(const char* other) const
    {
        if (m_str == other)
            return true;
        if (!m_str || !other)
            return false;
        return qlr::strcmp(m_str, other) == 0;
    }

    const char* m_str;
};

// h = h * 37 + c with only 'A'..'Z' folded to lower case; 0 for null.
QLR_API uint GetHashValueI(CStr text);

// ---------------------------------------------------------------------------
// Owning strings.
//
// The members that only narrow strings have are member templates, so that
// the explicit instantiation of the wide string leaves them out on every
// compiler.

struct CStrTraits {
    using Char = char;
    static uint Length(const char* s) { return qlr::strlen(s); }
};

struct WStrTraits {
    using Char = wchar;
    static uint Length(const wchar* s) { return qlr::estrlen(s); }
};

// An owning string: one pointer to a block holding the length, the capacity
// and the zero-terminated characters. Every empty string without a block
// shares the static m_null (capacity 0), which is never written or freed;
// a block of capacity 0 that another owner laid out is not freed either.
// Blocks come from the memory manager, so a string may be released by the
// other deliverable. A string owns its block alone; copies copy characters.
template <class Traits> class BaseString {
public:
    using Char = typename Traits::Char;

    struct Rep {
        uint length;   // characters, terminator excluded
        uint capacity; // characters that fit, terminator excluded; 0 for m_null
        Char text[1];  // the characters and the terminator
        Char* Chars() { return text; }
    };

    QLR_MEMORY_OPERATORS

    BaseString() : m_pRep(&m_null) {}
    BaseString(const Char* text) : m_pRep(&m_null)
    {
        if (text)
            Assign(text, Traits::Length(text));
    }
    template <class C = Char> BaseString(CStr text) requires std::is_same_v<C, char> : m_pRep(&m_null)
    {
        if (!text.IsNull())
            Assign(text.cstr(), text.Length());
    }
    BaseString(const BaseString& other) : m_pRep(&m_null) { Assign(other.cstr(), other.Length()); }
    ~BaseString() { FreeRep(m_pRep); }

    // Frees the block and returns to m_null.
    void Empty()
    {
        FreeRep(m_pRep);
        m_pRep = &m_null;
    }

    // Points the string at a block laid out by its owner (length, capacity 0
    // and the zero-terminated text), as a document does for the texts it
    // parses: like m_null, such a block is never freed and never written
    // past its length, and a text that grows takes a block of its own. The
    // block must outlive the string.
    void SetFixedRep(Rep* rep)
    {
        FreeRep(m_pRep);
        m_pRep = rep;
    }

    // Sets the text to n characters of src (which may lie inside this
    // string). A new block is made when n does not fit or when a non-empty
    // text would use less than about a third of the block. False when that
    // block was refused: the old text stays.
    bool Assign(const Char* src, uint n);

    // A null pointer frees the block; any other text is assigned.
    BaseString& operator=(const Char* text)
    {
        if (!text)
            Empty();
        else
            Assign(text, Traits::Length(text));
        return *this;
    }
    template <class C = Char> BaseString& operator=(CStr text) requires std::is_same_v<C, char>
    {
        return *this = text.cstr();
    }
    BaseString& operator=(const BaseString& other)
    {
        Assign(other.cstr(), other.Length());
        return *this;
    }

    // Makes the capacity at least n; a new block gets n + 8. Growth is by
    // what is needed plus that slack, so whoever appends a long text piece
    // by piece reserves its whole length first. False when the block was
    // refused (the text stays as it was).
    bool Reserve(uint n);

    // False when the room was refused: nothing is appended then.
    bool Append(const Char* src, uint count);
    bool Append(Char c) { return Append(&c, 1); }
    BaseString& operator+=(const Char* text)
    {
        if (text && *text)
            Append(text, Traits::Length(text));
        return *this;
    }

    // The caller guarantees n is within the capacity.
    void SetLength(uint n)
    {
        if (m_pRep == &m_null)
            return; // only 0 fits, and m_null already says so
        m_pRep->length = n;
        m_pRep->Chars()[n] = 0;
    }

    uint Length() const { return m_pRep->length; }
    uint Capacity() const { return m_pRep->capacity; }
    bool IsEmpty() const { return m_pRep->length == 0; }
    const Char* cstr() const { return m_pRep->text; }
    // No bounds check; position Length reads the terminator.
    Char operator[](int i) const { return m_pRep->text[i]; }

    template <class C = Char> CStr ToCStr() const requires std::is_same_v<C, char> { return CStr(m_pRep->text); }

    // Lower-cases in place as the C library does in the default locale.
    template <class C = Char> void ToLower() requires std::is_same_v<C, char>;

    // qlr::strcmp when caseSensitive, qlr_strcmpi otherwise.
    template <class C = Char>
    int Compare(const char* text, bool caseSensitive) const requires std::is_same_v<C, char>
    {
        return caseSensitive ? qlr::strcmp(cstr(), text) : qlr_strcmpi(cstr(), text);
    }
    template <class C = Char> bool operator==(const char* text) const requires std::is_same_v<C, char>
    {
        return Compare(text, true) == 0;
    }

private:
    // A block of capacity c, or null when it cannot be had.
    static Rep* NewRep(uint capacity);
    static void FreeRep(Rep* rep)
    {
        if (rep->capacity > 0)
            MemoryManager::Free(rep);
    }

    Rep* m_pRep;

    static Rep m_null;
};

extern template class QLR_API BaseString<CStrTraits>;
extern template class QLR_API BaseString<WStrTraits>;

// The narrow and the wide owning string.
using String = BaseString<CStrTraits>;
using WString = BaseString<WStrTraits>;

} // namespace qlr
