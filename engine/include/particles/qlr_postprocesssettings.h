// Reading a post-process level from the settings element "render": the
// attribute is written with its default text when it is missing, its leading
// whole number (none: 0; past the range of a long: the nearest end) is
// clamped to 0..maximum, and a level whose attribute cannot be written is 0.
// Without a settings root the default text gives the level.
#pragma once

#include "qlr_api.h"

namespace qlr {

class TiXmlElement;

QLR_API uint ReadPostProcessLevel(TiXmlElement* settingsRoot, const char* attribute, const char* defaultText,
                                  uint maximum);

// The leading whole number of a text as the C library reads it (blanks, a
// sign, digits), saturated at the ends of a long long; 0 without digits.
QLR_API long long ParseLeadingInteger(const char* text);

} // namespace qlr
