// A fixed table of entries (the registrars and makers subsystems enter
// while the library loads, read afterwards): each entry is taken once; a
// null one, one taken already or one past the table is refused. Its storage
// needs no construction, so it may be filled before any other static object
// of the library is made.
#pragma once

#include "qlr_api.h"

namespace qlr {

template <class T, unsigned N> class EntryTable {
public:
    bool Add(T entry)
    {
        if (!entry || m_iCount == N)
            return false;
        for (unsigned i = 0; i < m_iCount; ++i)
            if (m_Entries[i] == entry)
                return false;
        m_Entries[m_iCount++] = entry;
        return true;
    }
    unsigned Count() const { return m_iCount; }
    T operator[](unsigned i) const { return m_Entries[i]; }

private:
    T m_Entries[N] = {};
    unsigned m_iCount = 0;
};

} // namespace qlr
