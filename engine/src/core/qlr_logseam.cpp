#include "core/qlr_logseam.h"

#include <cstdarg>
#include <cstdio>

#include "common/qlr_memoryallocator.h"
#include "plat_debug.h"

namespace qlr {
namespace {

constinit plat::ProcessCriticalSection g_seamLock;
LogSeamSink g_sink = nullptr;
void* g_sinkUser = nullptr;

void Emit(int level, const char* text)
{
    ScopedLock lock(g_seamLock.Get());
    if (g_sink) {
        g_sink(level, text, g_sinkUser);
        return;
    }
    plat::OutputDebugString(text);
    plat::OutputDebugString("\n");
}

} // namespace

LogSeamSink SetLogSeamSink(LogSeamSink sink, void* user, void** previousUser)
{
    ScopedLock lock(g_seamLock.Get());
    LogSeamSink previous = g_sink;
    if (previousUser)
        *previousUser = g_sinkUser;
    g_sink = sink;
    g_sinkUser = user;
    return previous;
}

void LogSeamText(int level, const char* text)
{
    if (text)
        Emit(level, text);
}

void LogSeamF(int level, const char* format, ...)
{
    char buffer[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    Emit(level, buffer);
}

void LogSeamFatal(const char* text)
{
    if (text)
        Emit(-1, text);
}

} // namespace qlr
