// The clipboard's text for the engine's parts: the console and the scripts
// copy to it, text input pastes from it.
#pragma once
#include "qlr_api.h"

namespace qlr {

// The clipboard's text, kept in a process-wide string that lives until the
// process ends: when the clipboard holds no text (or no memory is left to
// read it), the text of the last import is answered again ("" before any).
QLR_API const char* _ImportFromClipboard();
// Makes a copy of the text the clipboard's text.
QLR_API void _ExportToClipboard(const char* text);

} // namespace qlr
