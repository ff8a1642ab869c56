// Reading a few numbers from a line of text, as sscanf does with "%f %f ...".
#pragma once
#include "qlr_api.h"

namespace qlr {

// Reads up to count (at most 16) numbers separated by white space into out, as sscanf
// with count "%f" conversions does: each value read is stored, reading stops
// at the first text that is no number, and the rest of out stays as it was.
// Answers how many were stored. Plain decimals ("-12.5", ".5", "3") take a
// short road; anything else (exponents, "inf", hexadecimal, a number run
// into other text) is left to sscanf itself.
QLR_API uint ScanFloats(const char* text, float* out, uint count);

} // namespace qlr
