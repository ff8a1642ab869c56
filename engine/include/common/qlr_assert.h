// Assertions. QLR_ASSERT checks in every build; QLR_DEBUG_ASSERT checks
// internal invariants (indices the code itself computed) in debug builds
// only, so that misuse fails loudly there and costs nothing in release
// builds. A failed check shows the engine's assertion dialog with the
// expression, file and line; without an answer that ignores it the program
// ends.
#pragma once
#include "qlr_api.h"

namespace qlr {

// Defined with the engine's error dialogs (shell/qlr_log.cpp), in the same
// library.
QLR_API void _qlr_assert(const char* expression, const char* file, int line);

} // namespace qlr

#define QLR_ASSERT(expr) ((expr) ? (void)0 : ::qlr::_qlr_assert(#expr, __FILE__, __LINE__))

#ifdef NDEBUG
#define QLR_DEBUG_ASSERT(expr) ((void)0)
#else
#define QLR_DEBUG_ASSERT(expr) QLR_ASSERT(expr)
#endif
