// The calls a stand-in received, in order, as a text of names each followed
// by ';', so that a run without a window can be checked.
#pragma once

#include "common/qlr_strings.h"

namespace qlr {

class QLR_API CallRecord {
public:
    void Record(const char* call)
    {
        m_Calls += call;
        m_Calls += ";";
    }
    const char* GetCalls() const { return m_Calls.cstr(); }
    void ClearCalls() { m_Calls.Empty(); }

private:
    BaseString<CStrTraits> m_Calls;
};

} // namespace qlr
