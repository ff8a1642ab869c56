#include "common/qlr_strings.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "common/qlr_staticbuffer.h"

namespace qlr {

namespace {

// Whether p lies within [begin, end). Addresses of unrelated objects are
// compared as integers.
template <class T> bool Within(const T* p, const T* begin, const T* end)
{
    auto a = reinterpret_cast<std::uintptr_t>(p);
    return a >= reinterpret_cast<std::uintptr_t>(begin) && a < reinterpret_cast<std::uintptr_t>(end);
}

} // namespace

// ---------------------------------------------------------------------------
// 8-bit string functions

int strcmp(const char* a, const char* b)
{
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    while (*x && *x == *y) {
        ++x;
        ++y;
    }
    return *x < *y ? -1 : (*x > *y ? 1 : 0);
}

int qlr_strcmpi(const char* a, const char* b)
{
    int ca, cb;
    do {
        ca = static_cast<unsigned char>(FoldAscii(*a++));
        cb = static_cast<unsigned char>(FoldAscii(*b++));
    } while (ca != 0 && ca == cb);
    return ca - cb;
}

uint strlen(const char* s)
{
    return static_cast<uint>(std::strlen(s));
}

char* strcpy(char* dst, const char* src)
{
    std::memcpy(dst, src, std::strlen(src) + 1);
    return dst;
}

char* strcat(char* dst, const char* src)
{
    qlr::strcpy(dst + std::strlen(dst), src);
    return dst;
}

const char* strchr(const char* s, int c)
{
    const char wanted = static_cast<char>(c);
    for (;; ++s) {
        if (*s == wanted)
            return s;
        if (*s == 0)
            return nullptr;
    }
}

const char* strrchr(const char* s, int c)
{
    const char* found = nullptr;
    for (; *s; ++s)
        if (static_cast<signed char>(*s) == c)
            found = s;
    return found;
}

// ---------------------------------------------------------------------------
// 16-bit string functions

void estrcnv(wchar* dst, const char* src)
{
    const auto* s = reinterpret_cast<const unsigned char*>(src);
    while ((*dst++ = *s++) != 0) {}
}

uint estrlen(const wchar* s)
{
    const wchar* p = s;
    while (*p)
        ++p;
    return static_cast<uint>(p - s);
}

void estrcpy(wchar* dst, const wchar* src)
{
    while ((*dst++ = *src++) != 0) {}
}

void estrcat(wchar* dst, const wchar* src)
{
    estrcpy(dst + estrlen(dst), src);
}

// ---------------------------------------------------------------------------
// Packed string blocks

uint CountStrings(const char* block, uint bytes)
{
    uint count = 0;
    for (uint i = 0; i < bytes; ++i)
        if (block[i] == 0)
            ++count;
    return count;
}

void InitStringPool(const char** table, const char* block, uint count)
{
    for (uint i = 0; i < count; ++i) {
        table[i] = block;
        block += std::strlen(block) + 1;
    }
}

// ---------------------------------------------------------------------------
// CStr

int CStr::cmp(CStr other) const
{
    if (m_str == other.m_str)
        return 0;
    if (!m_str)
        return -1;
    if (!other.m_str)
        return 1;
    return qlr::strcmp(m_str, other.m_str);
}

int CStr::cmpi(CStr other) const
{
    if (m_str == other.m_str)
        return 0;
    if (!m_str)
        return -1;
    if (!other.m_str)
        return 1;
    return qlr_strcmpi(m_str, other.m_str);
}

int CStr::ncmp(CStr other, unsigned n) const
{
    if (m_str == other.m_str)
        return 0;
    if (!m_str)
        return -1;
    if (!other.m_str)
        return 1;
    return std::strncmp(m_str, other.m_str, n);
}

bool CStr::operator<(const CStr& other) const
{
    if (!m_str)
        return other.m_str != nullptr;
    if (!other.m_str)
        return false;
    return qlr::strcmp(m_str, other.m_str) < 0;
}

bool CStr::operator>(const CStr& other) const
{
    if (!other.m_str)
        return m_str != nullptr;
    if (!m_str)
        return false;
    return qlr::strcmp(m_str, other.m_str) > 0;
}

namespace {

// The string hash h = h * 37 + c over signed bytes, four bytes a step:
// h * 37^4 + c0 * 37^3 + c1 * 37^2 + c2 * 37 + c3 is the same value modulo
// 2^32 with a quarter of the multiply chain. Fold maps each byte first.
template <class Fold> inline uint HashBytes(const char* text, Fold fold)
{
    constexpr uint k1 = 37u, k2 = k1 * k1, k3 = k2 * k1, k4 = k2 * k2;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    size_t n = std::strlen(text);
    auto c = [&](size_t i) { return static_cast<uint>(static_cast<int>(static_cast<signed char>(fold(s[i])))); };
    uint h = 0;
    for (; n >= 4; n -= 4, s += 4)
        h = h * k4 + c(0) * k3 + c(1) * k2 + c(2) * k1 + c(3);
    for (; n; --n, ++s)
        h = h * k1 + c(0);
    return h;
}

// 'A'..'Z' to lower case, every other byte unchanged, without a jump.
inline unsigned char FoldAsciiByte(unsigned char c)
{
    return static_cast<unsigned char>(c | (static_cast<unsigned>(static_cast<unsigned>(c - 'A') < 26u) << 5));
}

} // namespace

uint CStr::GetHashValue() const
{
    if (!m_str)
        return 0;
    return HashBytes(m_str, [](unsigned char c) { return c; });
}

int CStr::ToInt(int def) const
{
    if (!m_str)
        return def;
    // The conversion of a 32-bit long: out-of-range values saturate.
    long value = std::strtol(m_str, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

float CStr::ToFloat(float def) const
{
    return m_str ? static_cast<float>(std::atof(m_str)) : def;
}

double CStr::ToDouble(double def) const
{
    return m_str ? std::atof(m_str) : def;
}

const char* CStr::strstr(CStr pattern) const
{
    return m_str ? std::strstr(m_str, pattern.m_str) : nullptr;
}

const char* CStr::strchr(int c) const
{
    return m_str ? std::strchr(m_str, c) : nullptr;
}

const char* CStr::strrchr(int c) const
{
    return m_str ? std::strrchr(m_str, c) : nullptr;
}

CStr CStr::Static() const
{
    if (!m_str || !g_pStatic)
        return CStr();
    return CStr(g_pStatic->AddString(m_str));
}

int CStr::scanf(const char*, ...) const
{
    return 0;
}

uint GetHashValueI(CStr text)
{
    const char* p = text.cstr();
    if (!p)
        return 0;
    return HashBytes(p, [](unsigned char c) { return FoldAsciiByte(c); });
}

// ---------------------------------------------------------------------------
// BaseString

template <class Traits> typename BaseString<Traits>::Rep BaseString<Traits>::m_null = {0, 0, {0}};

template <class Traits> typename BaseString<Traits>::Rep* BaseString<Traits>::NewRep(uint capacity)
{
    // The head with room for one character, plus the other characters.
    uint64 bytes = sizeof(Rep) + static_cast<uint64>(capacity) * sizeof(Char);
    if (bytes > UINT_MAX)
        return nullptr;
    auto* rep = static_cast<Rep*>(MemoryManager::Alloc(static_cast<uint>(bytes)));
    if (!rep)
        return nullptr;
    rep->length = 0;
    rep->capacity = capacity;
    rep->Chars()[0] = 0;
    return rep;
}

template <class Traits> bool BaseString<Traits>::Assign(const Char* src, uint n)
{
    if (n == 0 && m_pRep == &m_null)
        return true;
    const uint capacity = m_pRep->capacity;
    if (n > capacity || (n > 0 && capacity > 3ull * n + 24)) {
        Rep* rep = NewRep(n);
        if (!rep)
            return false; // refused: the old text stays
        std::memcpy(rep->Chars(), src, static_cast<size_t>(n) * sizeof(Char));
        rep->Chars()[n] = 0;
        rep->length = n;
        // Freed only now: src may lie in the old block.
        FreeRep(m_pRep);
        m_pRep = rep;
        return true;
    }
    std::memmove(m_pRep->Chars(), src, static_cast<size_t>(n) * sizeof(Char));
    m_pRep->length = n;
    m_pRep->Chars()[n] = 0;
    return true;
}

template <class Traits> bool BaseString<Traits>::Reserve(uint n)
{
    if (m_pRep->capacity >= n)
        return true;
    if (n > UINT_MAX - 8)
        return false;
    Rep* rep = NewRep(n + 8);
    if (!rep)
        return false;
    const uint length = m_pRep->length;
    std::memcpy(rep->Chars(), m_pRep->Chars(), (static_cast<size_t>(length) + 1) * sizeof(Char));
    rep->length = length;
    FreeRep(m_pRep);
    m_pRep = rep;
    return true;
}

template <class Traits> bool BaseString<Traits>::Append(const Char* src, uint count)
{
    if (count == 0)
        return true;
    const uint length = m_pRep->length;
    if (count > UINT_MAX - length)
        return false;
    const uint newLength = length + count;
    // Appending a part of this string: Reserve may move the block, so the
    // source is found again by its offset.
    const Char* old = m_pRep->Chars();
    const bool inside = m_pRep->capacity > 0 && Within(src, old, old + m_pRep->capacity + 1);
    const size_t offset = inside ? static_cast<size_t>(src - old) : 0;
    if (!Reserve(newLength))
        return false; // refused
    if (inside)
        src = m_pRep->Chars() + offset;
    std::memmove(m_pRep->Chars() + length, src, static_cast<size_t>(count) * sizeof(Char));
    m_pRep->length = newLength;
    m_pRep->Chars()[newLength] = 0;
    return true;
}

template <class Traits> template <class C> void BaseString<Traits>::ToLower() requires std::is_same_v<C, char>
{
    char* p = m_pRep->Chars();
    for (uint i = 0; i < m_pRep->length; ++i)
        p[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(p[i])));
}

template class BaseString<CStrTraits>;
template class BaseString<WStrTraits>;
template QLR_API void BaseString<CStrTraits>::ToLower<char>();

} // namespace qlr
