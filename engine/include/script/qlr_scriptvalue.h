// Value text: one readable line for a script variable, as the debugger's
// watches, the script function "Print", the console and the engine's dumps
// show it. Instance addresses are shown only for live instances: the
// context's registry of live instances decides, so a freed instance reads
// "INVALID" without its memory being read.
#pragma once
#include "script/qlr_scriptvariable.h"

namespace qlr {

class Instance;

// Writes the value text of the Variable's value into the buffer (size bytes,
// always terminated): the type name and a blank when asked, the name with
// " = ", then the value, arrays between braces. Elements stop once the text
// passes 1000 characters (or would not fit); the closing then reads "...}".
// Answers the length written.
QLR_API uint FormatScriptValue(const Variable* variable, char* buffer, uint size, bool withTypeName);

// "NULL", the class name and address ("%s<%p>") of a live instance, or
// "INVALID". Answers the length written.
QLR_API uint FormatInstancePointer(char* buffer, uint size, const Instance* instance);

// Whether the address is a live instance: registered, with a plausible
// header (ISizeof a multiple of 4 below 1 MiB, a class address above
// 0xFFFF and a multiple of 4).
QLR_API bool IsValidInstancePointer(const void* instance);

} // namespace qlr
