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

WatchHandler::~WatchHandler()
{
    Watchman::ForgetHandler(this);
}

const char* WatchHandler::GetTypeName(const void*)
{
    return "WatchHandler";
}
const char* WatchHandler::GetObjectName(const void*)
{
    return "";
}
const char* WatchHandler::GetInfo(const void*)
{
    return "";
}

const char* WatchPointer::GetValue(const void* address)
{
    static char text[32];
    std::uintptr_t word = 0;
    if (address)
        std::memcpy(&word, address, sizeof word);
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(word));
    return text;
}

WatchParm::WatchParm(bool v) : m_iKind(WP_BOOL)
{
    m_Value.b = v;
}
WatchParm::WatchParm(int v) : m_iKind(WP_INT)
{
    m_Value.i = v;
}
WatchParm::WatchParm(float v) : m_iKind(WP_FLOAT)
{
    m_Value.f = v;
}
WatchParm::WatchParm(double v) : m_iKind(WP_DOUBLE)
{
    m_Value.d = v;
}
WatchParm::WatchParm(short v) : m_iKind(WP_SHORT)
{
    m_Value.s = v;
}
WatchParm::WatchParm(unsigned int v) : m_iKind(WP_UINT)
{
    m_Value.u = v;
}
WatchParm::WatchParm(unsigned short v) : m_iKind(WP_USHORT)
{
    m_Value.us = v;
}
WatchParm::WatchParm(const float* v) : m_iKind(WP_VECTOR3)
{
    m_Value.v = v;
}

const char* WatchParm::GetTypeName(const void*)
{
    static const char* const names[] = {"bool",  "int",          "float",          "double",
                                        "short", "unsigned int", "unsigned short", "Vector3"};
    return m_iKind >= WP_BOOL && m_iKind <= WP_VECTOR3 ? names[m_iKind] : "";
}

const char* WatchParm::GetValue(const void*)
{
    static char text[128];
    text[0] = 0;
    switch (m_iKind) {
    case WP_BOOL:
        std::snprintf(text, sizeof text, "%s", m_Value.b ? "true" : "false");
        break;
    case WP_INT:
        std::snprintf(text, sizeof text, "%d", m_Value.i);
        break;
    case WP_FLOAT:
        std::snprintf(text, sizeof text, "%f", static_cast<double>(m_Value.f));
        break;
    case WP_DOUBLE:
        std::snprintf(text, sizeof text, "%lf", m_Value.d);
        break;
    case WP_SHORT:
        std::snprintf(text, sizeof text, "%d", m_Value.s);
        break;
    case WP_UINT:
        std::snprintf(text, sizeof text, "%d", static_cast<int>(m_Value.u));
        break;
    case WP_USHORT:
        std::snprintf(text, sizeof text, "%d", m_Value.us);
        break;
    case WP_VECTOR3:
        if (m_Value.v)
            std::snprintf(text, sizeof text, "%f %f %f", static_cast<double>(m_Value.v[0]),
                          static_cast<double>(m_Value.v[1]), static_cast<double>(m_Value.v[2]));
        break;
    default:
        break;
    }
    return text;
}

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
