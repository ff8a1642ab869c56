#include "ZeveDed/FrontEnd/ProfileNames.h"

#include <cctype>

namespace profilenames {

qlr::WString Widen(const std::string& text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        unsigned code = 0xFFFD;
        size_t length = 1;
        if (byte < 0x80) {
            code = byte;
        } else if ((byte & 0xE0) == 0xC0 || (byte & 0xF0) == 0xE0 || (byte & 0xF8) == 0xF0) {
            const size_t need = (byte & 0xE0) == 0xC0 ? 2 : (byte & 0xF0) == 0xE0 ? 3 : 4;
            unsigned value = byte & (need == 2 ? 0x1Fu : need == 3 ? 0x0Fu : 0x07u);
            size_t k = 1;
            for (; k < need && i + k < text.size(); ++k) {
                const auto next = static_cast<unsigned char>(text[i + k]);
                if ((next & 0xC0) != 0x80)
                    break;
                value = (value << 6) | (next & 0x3Fu);
            }
            if (k == need) {
                length = need;
                const unsigned least[] = {0, 0, 0x80, 0x800, 0x10000};
                if (value >= least[need] && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF))
                    code = value;
            }
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i += length;
    }
    return qlr::WString(out.c_str());
}

std::string Narrow(const qlr::WString& text)
{
    std::string out;
    const qlr::wchar* s = text.cstr();
    const size_t size = s ? text.Length() : 0;
    for (size_t i = 0; i < size; ++i) {
        unsigned code = s[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < size && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (s[i + 1] - 0xDC00u);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

std::string RowText(const std::string& name)
{
    std::string row = name.substr(0, 256);
    for (char& c : row)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return row;
}

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool IsNameCharacter(unsigned character)
{
    return character < 0x80 && (std::isalnum(static_cast<int>(character)) || character == '_' || character == ' ');
}

} // namespace profilenames
