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

// A plain decimal at text: an optional sign, then digits with an optional
// fraction, or a fraction alone ("-12.5", "5.", ".5"). Answers where it ends,
// or null when text starts with none (what follows is the caller's to
// judge). When the decimal's digits, read as one whole number, and its power
// of ten are both exact in the width (2^24 and ten places for a float, 2^53
// and 22 places for a double), *value takes their quotient, rounded once as
// strtof and strtod round, and *exact is set; otherwise *exact is cleared
// and *value stays as it was.
QLR_API const char* ReadPlainDecimal(const char* text, float* value, bool* exact);
QLR_API const char* ReadPlainDecimal(const char* text, double* value, bool* exact);

} // namespace qlr
