// Debugger output. Lines go to the installed sink; without one they go to
// standard error when the environment variable QLR_DEBUG_OUTPUT is set, and
// nowhere otherwise (like a program without a debugger attached).
#pragma once

namespace plat {

void OutputDebugString(const char* text);

using DebugOutputSink = void (*)(const char* text, void* user);
// Installs a sink and returns the previous one.
DebugOutputSink SetDebugOutputSink(DebugOutputSink sink, void* user, void** previousUser = nullptr);

} // namespace plat
