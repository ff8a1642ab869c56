#include "common/qlr_defineset.h"

#include "common/qlr_staticbuffer.h"
#include "common/qlr_strings.h"

namespace qlr {

namespace {

// A text of the pool as it is, any other text added to it; null stays null.
const char* Intern(const char* text)
{
    return text && g_pStatic ? g_pStatic->AddString(text) : text;
}

} // namespace

int CompareDefineTexts(const char* a, const char* b)
{
    const int r = CompareNullFirst(a, b);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

Define::Define(const char* n, const char* v) : name(Intern(n)), value(Intern(v)) {}

Define::Define(const char* n, int v) : name(Intern(n)), value(AddIntString(v)) {}

Define::Define(const char* n) : name(Intern(n)) {}

int CompareDefines(const Define& a, const Define& b)
{
    const int r = CompareDefineTexts(a.name, b.name);
    return r ? r : CompareDefineTexts(a.value, b.value);
}

int DefineSet::Find(const Define& define) const
{
    int lo = 0;
    int hi = static_cast<int>(m_Defines.Count()) - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int r = CompareDefines(m_Defines[static_cast<uint>(mid)], define);
        if (r == 0)
            return mid;
        if (r < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

const char* DefineSet::Lookup(const char* name) const
{
    // Compared by text: the name need not come through the pool.
    Define probe;
    probe.name = name;
    const int at = name ? Find(probe) : -1;
    return at >= 0 ? m_Defines[static_cast<uint>(at)].name : nullptr;
}

bool DefineSet::Add(const Define& define)
{
    // The insertion point by halving.
    uint lo = 0;
    uint hi = m_Defines.Count();
    while (lo < hi) {
        const uint mid = (lo + hi) / 2;
        const int r = CompareDefines(m_Defines[mid], define);
        if (r == 0)
            return false;
        if (r < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (m_Defines.Count() == m_Defines.Capacity() && !m_Defines.SetCapacity(2 * m_Defines.Capacity() + 1))
        return false;
    const uint count = m_Defines.Count();
    if (m_Defines.Insert(count ? m_Defines[count - 1] : define) < 0)
        return false;
    for (uint i = count; i > lo; --i)
        m_Defines[i] = m_Defines[i - 1];
    m_Defines[lo] = define;
    return true;
}

void DefineSet::AddList(const char* const* texts)
{
    for (; texts && *texts; ++texts) {
        const char* text = *texts;
        const char* equals = std::strchr(text, '=');
        if (!equals) {
            Add(Define(text));
            continue;
        }
        const char* name = g_pStatic ? g_pStatic->AddString(text, static_cast<uint>(equals - text)) : nullptr;
        Define define;
        define.name = name;
        define.value = Intern(equals + 1);
        if (define.name)
            Add(define);
    }
}

} // namespace qlr
