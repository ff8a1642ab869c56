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

// 'A'..'Z' to lower case, every other byte unchanged, without a jump.
inline unsigned char FoldAsciiByte(unsigned char c)
{
    return static_cast<unsigned char>(c | (static_cast<unsigned>(static_cast<unsigned>(c - 'A') < 26u) << 5));
}

// The same for the eight bytes of a word at once: a byte whose low seven
// bits reach 'A' (0x41) but not '[' (0x5B), and whose top bit is clear, gets
// 0x20 added. The additions stay inside their bytes (at most 0x7F + 0x3F).
inline uint64 FoldAsciiWord(uint64 x)
{
    constexpr uint64 ones = 0x0101010101010101ull, tops = 0x8080808080808080ull;
    const uint64 low7 = x & ~tops;
    const uint64 fromA = low7 + ones * (0x80 - 'A');
    const uint64 pastZ = low7 + ones * (0x80 - 'Z' - 1);
    const uint64 upper = fromA & ~pastZ & ~x & tops;
    return x | (upper >> 2);
}

// c0 * 37^7 + c1 * 37^6 + ... + c7 modulo 2^32 for the bytes c0 (lowest) to
// c7 of a word taken unsigned: pairs in 16-bit lanes, then fours in 32-bit
// lanes (no lane overflows: 255 * 37 + 255 and 9,690 * 37^2 + 9,690 fit).
inline uint WeighWord(uint64 x)
{
    constexpr uint64 lanes16 = 0x00FF00FF00FF00FFull, lanes32 = 0x0000FFFF0000FFFFull;
    const uint64 pairs = (x & lanes16) * 37u + ((x >> 8) & lanes16);
    const uint64 fours = (pairs & lanes32) * (37u * 37u) + ((pairs >> 16) & lanes32);
    return static_cast<uint>(fours) * (37u * 37u * 37u * 37u) + static_cast<uint>(fours >> 32);
}

// The weighted sum of the eight bytes of a word as signed chars (after
// folding to lower case when asked). A byte from 0x80 up counts 256 less as
// a signed char, so the weighted sum of the top bits, times 256, is taken
// off (skipped for plain ASCII).
template <bool Fold> inline uint WeighSignedWord(uint64 x)
{
    if constexpr (Fold)
        x = FoldAsciiWord(x);
    uint sum = WeighWord(x);
    if (const uint64 tops = (x >> 7) & 0x0101010101010101ull)
        sum -= 256u * WeighWord(tops);
    return sum;
}

// The string hash h = h * 37 + c over signed bytes (after folding to lower
// case when asked), eight bytes a step: h * 37^8 plus the weighted sum of
// the eight bytes is the same value modulo 2^32. The last m < 8 bytes of a
// text of 8 or more are read as the last word of the text with the bytes
// already taken cleared: zero bytes in front weigh nothing, so that word
// adds h * 37^m plus their weighted sum.
template <bool Fold> inline uint HashBytes(const char* text)
{
    static constexpr uint kPowers[9] = {1u,
                                        37u,
                                        37u * 37u,
                                        37u * 37u * 37u,
                                        37u * 37u * 37u * 37u,
                                        37u * 37u * 37u * 37u * 37u,
                                        37u * 37u * 37u * 37u * 37u * 37u,
                                        37u * 37u * 37u * 37u * 37u * 37u * 37u,
                                        37u * 37u * 37u * 37u * 37u * 37u * 37u * 37u};
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    const size_t length = std::strlen(text);
    uint h = 0;
    if (length < 8) {
        for (size_t i = 0; i < length; ++i) {
            const unsigned char c = Fold ? FoldAsciiByte(s[i]) : s[i];
            h = h * 37u + static_cast<uint>(static_cast<int>(static_cast<signed char>(c)));
        }
        return h;
    }
    const unsigned char* end = s + length;
    for (; end - s >= 8; s += 8) {
        uint64 x;
        std::memcpy(&x, s, 8);
        h = h * kPowers[8] + WeighSignedWord<Fold>(x);
    }
    if (const size_t m = static_cast<size_t>(end - s)) {
        uint64 x;
        std::memcpy(&x, end - 8, 8);
        x &= ~0ull << (8 * (8 - m));
        h = h * kPowers[m] + WeighSignedWord<Fold>(x);
    }
    return h;
}

} // namespace

uint CStr::GetHashValue() const
{
    if (!m_str)
        return 0;
    return HashBytes<false>(m_str);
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
    return HashBytes<true>(p);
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

bool IsConfinedRelativeName(const char* name)
{
    if (!name || !*name || *name == '/' || *name == '\\' || *name == '.')
        return false;
    for (const char* p = name; *p; ++p) {
        const uchar c = uchar(*p);
        if (c < 0x20 || c == 0x7F || c == ':')
            return false;
    }
    for (const char* p = name; *p;) {
        const char* end = p;
        while (*end && *end != '/' && *end != '\\')
            ++end;
        if (end - p == 2 && p[0] == '.' && p[1] == '.')
            return false;
        p = *end ? end + 1 : end;
    }
    return true;
}

} // namespace qlr
