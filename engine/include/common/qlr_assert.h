// Assertions. QLR_ASSERT checks in every build; QLR_DEBUG_ASSERT only in
// debug builds (NDEBUG not defined), for invariants on paths too hot to check
// in a release build, such as the indices of container element access.
//
// A failed check goes to _qlr_assert: the engine's assertion dialog with its
// stack dump and crash report (defined with the log, shell/qlr_log.cpp).
// Aborting there ends the process with code 3; a headless run without a
// dialog hook takes that answer, so a broken invariant stops a test run.
#pragma once
#include "qlr_api.h"

namespace qlr {

QLR_API void _qlr_assert(const char* expression, const char* file, int line);

} // namespace qlr

#define QLR_ASSERT(expr) ((expr) ? (void)0 : ::qlr::_qlr_assert(#expr, __FILE__, __LINE__))

#ifdef NDEBUG
#define QLR_DEBUG_ASSERT(expr) ((void)sizeof(expr))
#else
#define QLR_DEBUG_ASSERT(expr) QLR_ASSERT(expr)
#endif
