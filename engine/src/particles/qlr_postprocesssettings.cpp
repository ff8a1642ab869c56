#include "particles/qlr_postprocesssettings.h"

#include <cerrno>
#include <cstdlib>

#include "files/qlr_xml.h"

namespace qlr {

long long ParseLeadingInteger(const char* text)
{
    if (!text)
        return 0;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    // strtoll answers the nearest end of its range on overflow, which the
    // caller's clamp turns into the highest or lowest level.
    return end == text ? 0 : value;
}

uint ReadPostProcessLevel(TiXmlElement* settingsRoot, const char* attribute, const char* defaultText, uint maximum)
{
    const char* text = defaultText;
    if (settingsRoot) {
        TiXmlElement* render = settingsRoot->FindOrCreateChildElement("render");
        if (!render)
            return 0;
        text = render->Attribute(attribute, static_cast<const char*>(nullptr)).cstr();
        if (!text)
            text = render->SetAttribute(attribute, defaultText).cstr();
        if (!text)
            return 0;
    }
    const long long value = ParseLeadingInteger(text);
    if (value < 0)
        return 0;
    return value > static_cast<long long>(maximum) ? maximum : static_cast<uint>(value);
}

} // namespace qlr
