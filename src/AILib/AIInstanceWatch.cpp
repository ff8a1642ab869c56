#include "AILib/AIInstanceWatch.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "script/qlr_instance.h"
#include "script/qlr_scriptclass.h"

const char* AIInstanceWatch::GetTypeName(const void* object)
{
    const auto* instance = static_cast<const qlr::Instance*>(object);
    const qlr::Class* cls = instance ? instance->GetClass() : nullptr;
    const char* name = cls ? cls->GetName() : nullptr;
    return name ? name : "";
}

const char* AIInstanceWatch::GetValue(const void* address)
{
    if (!address) {
        m_text[0] = '\0';
        return m_text;
    }
    std::int32_t words[5];
    std::memcpy(words, address, sizeof(words));
    std::snprintf(m_text, sizeof(m_text), "id:%d op1:%d op2:%d pri:%d", static_cast<int>(words[1]),
                  static_cast<int>(words[2]), static_cast<int>(words[3]), static_cast<int>(words[4]));
    return m_text;
}
