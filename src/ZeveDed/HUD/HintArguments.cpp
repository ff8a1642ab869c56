#include "ZeveDed/HUD/HintArguments.h"

HintArguments::HintArguments(const char* a1, const char* a2, const char* a3, const char* a4)
{
    for (const char* value : {a1, a2, a3, a4}) {
        if (!value || !*value)
            break;
        m_values[static_cast<std::size_t>(m_count++)] = value;
    }
    m_values[static_cast<std::size_t>(m_count)] = nullptr;
}
