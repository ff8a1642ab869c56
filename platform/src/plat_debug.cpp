#include "plat_debug.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace plat {
namespace {

std::mutex g_sinkMutex;
DebugOutputSink g_sink = nullptr;
void* g_sinkUser = nullptr;

} // namespace

void OutputDebugString(const char* text)
{
    if (!text)
        return;
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    if (g_sink) {
        g_sink(text, g_sinkUser);
        return;
    }
    static const bool toStderr = std::getenv("QLR_DEBUG_OUTPUT") != nullptr;
    if (toStderr)
        std::fputs(text, stderr);
}

DebugOutputSink SetDebugOutputSink(DebugOutputSink sink, void* user, void** previousUser)
{
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    DebugOutputSink previous = g_sink;
    if (previousUser)
        *previousUser = g_sinkUser;
    g_sink = sink;
    g_sinkUser = user;
    return previous;
}

} // namespace plat
