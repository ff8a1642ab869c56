#include "ZeveDed/Core/LoggableText.h"

std::string LoggableText(const std::string& text, std::size_t maxLength)
{
    std::string shown = text.substr(0, maxLength);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return shown;
}
