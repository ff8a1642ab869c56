#include "script/qlr_watchman.h"

#include <cstdarg>
#include <cstdio>

#include "core/qlr_logseam.h"
#include "plat_shell.h"

namespace qlr {

bool Watchman::m_bEnabled = false;
bool Watchman::m_bBreakOn = false;
Set<Watchman::Entry>* Watchman::m_pRegistry = nullptr;

namespace {

const char* OrEmpty(const char* text)
{
    return text ? text : "";
}

} // namespace

void Watchman::Init()
{
    if (!m_pRegistry)
        m_pRegistry = new Set<Entry>();
    if (m_pRegistry && m_pRegistry->Capacity() < 32)
        m_pRegistry->SetCapacity(32);
}

void Watchman::Clear()
{
    delete m_pRegistry;
    m_pRegistry = nullptr;
}

uint Watchman::GetNumRegistered()
{
    return m_pRegistry ? m_pRegistry->Count() : 0;
}

WatchHandler* Watchman::Find(const void* object)
{
    if (!m_pRegistry)
        return nullptr;
    const int i = m_pRegistry->Find(Entry(reinterpret_cast<std::uintptr_t>(object), nullptr));
    return i < 0 ? nullptr : (*m_pRegistry)[static_cast<uint>(i)].value;
}

void Watchman::ForgetHandler(const WatchHandler* handler)
{
    if (!m_pRegistry || !handler)
        return;
    for (uint i = m_pRegistry->Count(); i-- > 0;) {
        if ((*m_pRegistry)[i].value == handler)
            m_pRegistry->RemoveAt(i);
    }
}

void Watchman::AfterOperation()
{
    if (m_bBreakOn) {
        m_bBreakOn = false;
        plat::DebugBreak();
    }
}

void Watchman::Add(const char* file, uint line, const void* object, WatchHandler* handler)
{
    if (handler) {
        if (!m_pRegistry)
            Init();
        const Entry entry(reinterpret_cast<std::uintptr_t>(object), handler);
        if (m_pRegistry && m_pRegistry->Find(entry) < 0)
            m_pRegistry->Insert(entry);
        if (m_bEnabled)
            LogSeamF(1, "%s(%d) : Watch Add %s %p '%s'", OrEmpty(file), static_cast<int>(line),
                     OrEmpty(handler->GetTypeName(object)), object, OrEmpty(handler->GetObjectName(object)));
    }
    AfterOperation();
}

void Watchman::Unregister(const char* file, uint line, const void* object, const char* what)
{
    const Entry key(reinterpret_cast<std::uintptr_t>(object), nullptr);
    const int i = m_pRegistry ? m_pRegistry->Find(key) : -1;
    if (i >= 0) {
        WatchHandler* handler = (*m_pRegistry)[static_cast<uint>(i)].value;
        if (m_bEnabled)
            LogSeamF(1, "%s(%d) : Watch %s %s %p '%s'", OrEmpty(file), static_cast<int>(line), what,
                     OrEmpty(handler->GetTypeName(object)), object, OrEmpty(handler->GetObjectName(object)));
        m_pRegistry->RemoveAt(static_cast<uint>(i));
    }
    AfterOperation();
}

void Watchman::Remove(const char* file, uint line, const void* object)
{
    Unregister(file, line, object, "Remove");
}

void Watchman::Destroy(const char* file, uint line, const void* object)
{
    Unregister(file, line, object, "Destroy");
}

void Watchman::Call(const void* object, const char* name, const char* file, uint line, uint count, ...)
{
    WatchHandler* handler = m_bEnabled ? Find(object) : nullptr;
    if (handler) {
        const char* method = OrEmpty(name);
        if (const char* colon = std::strrchr(method, ':'))
            method = colon + 1;
        LogSeamF(1, "%s(%d) : Watch Call %p %s::%s '%s'\n", OrEmpty(file), static_cast<int>(line), object,
                 OrEmpty(handler->GetTypeName(object)), method, OrEmpty(handler->GetObjectName(object)));
        va_list args;
        va_start(args, count);
        for (uint i = 0; i < count; ++i) {
            WatchHandler* parameter = va_arg(args, WatchHandler*);
            if (!parameter)
                continue;
            if (parameter->IsPtr()) {
                const void* target = nullptr;
                if (parameter->Value())
                    std::memcpy(&target, parameter->Value(), sizeof target);
                if (WatchHandler* described = Find(target)) {
                    LogSeamF(1, "\tparam %s %s '%s'\n", OrEmpty(described->GetTypeName(target)),
                             OrEmpty(described->GetValue(target)), OrEmpty(described->GetObjectName(target)));
                    continue;
                }
                // An object nobody registered: the pointer itself.
                LogSeamF(1, "\tparam pointer %s", OrEmpty(parameter->GetValue(parameter->Value())));
                continue;
            }
            LogSeamF(1, "\tparam %s %s", OrEmpty(parameter->GetTypeName(parameter->Value())),
                     OrEmpty(parameter->GetValue(parameter->Value())));
        }
        va_end(args);
    }
    AfterOperation();
}

} // namespace qlr
