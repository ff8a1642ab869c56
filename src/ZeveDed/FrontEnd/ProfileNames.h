// Profile names as the profile menus show and take them: the folder names
// are UTF-8, the widgets hold UTF-16; a name the player types is trimmed of
// blanks at both ends before the profile-name rule is asked.
#pragma once

#include <string>

#include "common/qlr_strings.h"

namespace profilenames {

// UTF-8 to UTF-16 (a faulty byte becomes U+FFFD) and back.
qlr::WString Widen(const std::string& text);
std::string Narrow(const qlr::WString& text);
// The name as a list row shows it: upper case, at most 256 characters.
std::string RowText(const std::string& name);
// Leading and trailing blanks removed.
std::string Trim(const std::string& text);
// Whether a typed character may be part of a name (a letter, a digit, '_'
// or a blank).
bool IsNameCharacter(unsigned character);

} // namespace profilenames
