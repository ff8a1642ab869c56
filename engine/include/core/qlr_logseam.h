// A narrow hook for log output and fatal errors, through which the code
// below the shell writes its messages: the engine object routes the seam
// into its log (shell/qlr_log.h). Everything written here goes to one sink;
// without a sink it goes to the debugger output. Levels follow the engine
// log: 0 information, 4 error.
#pragma once
#include "qlr_api.h"

namespace qlr {

using LogSeamSink = void (*)(int level, const char* text, void* user);

// Installs a sink (null restores the default) and answers the previous one.
QLR_API LogSeamSink SetLogSeamSink(LogSeamSink sink, void* user, void** previousUser = nullptr);

// Writes the text as it stands (it is not formatted again).
QLR_API void LogSeamText(int level, const char* text);
// Formats into 4,096 bytes (longer messages are cut) and writes the result.
QLR_API void LogSeamF(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A fatal engine error: written as an error line with the level -1.
QLR_API void LogSeamFatal(const char* text);

} // namespace qlr
