// Outside text (a peer's, a script's) as the log may show it.
#pragma once

#include <cstddef>
#include <string>

// The text cut to at most maxLength characters, its control characters
// (and DEL) shown as '?'.
std::string LoggableText(const std::string& text, std::size_t maxLength);
