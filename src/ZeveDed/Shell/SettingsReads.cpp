#include "ZeveDed/Shell/SettingsReads.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/qlr_logseam.h"
#include "files/qlr_xml.h"

namespace {
const char* Value(const qlr::TiXmlElement* element, const char* name)
{
    if (!element)
        return nullptr;
    qlr::CStr value = element->Attribute(name, static_cast<const char*>(nullptr));
    return value.IsNull() ? nullptr : value.cstr();
}

bool CountsTrue(const char* value)
{
    return value && std::strcmp(value, "0") != 0 && strcasecmp(value, "false") != 0;
}

// An integer attribute; false when absent or not a whole number.
bool ReadInt(const qlr::TiXmlElement* element, const char* name, int& out)
{
    const char* text = Value(element, name);
    if (!text || !*text)
        return false;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return false;
    out = static_cast<int>(value);
    return true;
}
} // namespace

bool GameModeForcesNoSplash(const qlr::TiXmlElement* gamemode)
{
    const char* start = Value(gamemode, "start");
    return start && std::strcmp(start, "nosplash") == 0;
}

std::string ReadGameModeWord(const qlr::TiXmlElement* gamemode, const char* param)
{
    const char* run = Value(gamemode, "run");
    if (run && *run)
        return run;
    if (param && *param)
        return param;
    return "full";
}

DatabaseSettings ReadDatabaseSettings(const qlr::TiXmlElement* database, const char* localdb, const char* localstart)
{
    DatabaseSettings settings;
    const char* value = Value(database, "localdb");
    settings.localDatabase = CountsTrue(localdb) || !value || CountsTrue(value);
    value = Value(database, "localstrat");
    settings.localStrategicData = CountsTrue(localstart) || !value || CountsTrue(value);
    value = Value(database, "forcepreload");
    settings.forcePreload = !value || CountsTrue(value);
    return settings;
}

VideoSettings ReadVideoSettings(const qlr::TiXmlElement* video)
{
    VideoSettings settings;
    int fullscreen = 1;
    settings.windowed = ReadInt(video, "fullscreen", fullscreen) && fullscreen == 0;
    int width = 0, height = 0;
    if (ReadInt(video, "screenwidth", width) && ReadInt(video, "screenheight", height) && width > 0 &&
        height > 0 && width <= 16384 && height <= 16384) {
        settings.width = width;
        settings.height = height;
        settings.sizeGiven = true;
    }
    return settings;
}

MiscSettings ApplyMiscSettings(qlr::TiXmlElement* root)
{
    MiscSettings settings;
    if (!root)
        return settings;
    qlr::TiXmlElement* misc = root->FirstChildElement("misc");
    if (!misc)
        misc = static_cast<qlr::TiXmlElement*>(root->LinkEndChild(new qlr::TiXmlElement("misc")));
    if (!misc)
        return settings;
    for (qlr::TiXmlElement* e = misc->FirstChildElement("language"); e; e = e->NextSiblingElement("language")) {
        const char* name = Value(e, "name");
        if (name && *name)
            settings.languages.emplace_back(name);
    }
    if (settings.languages.empty()) {
        qlr::LogSeamF(4, "Cannot find any language from section <misc> in vhsettings.xml, using English as default");
        auto* english = new qlr::TiXmlElement("language");
        english->SetAttribute("name", "English");
        misc->LinkEndChild(english);
        settings.languages.emplace_back("English");
    }
    settings.loaded = true;
    if (!Value(misc, "subtitles"))
        misc->SetAttribute("subtitles", "0");
    int subtitles = 0;
    settings.subtitles = ReadInt(misc, "subtitles", subtitles) && subtitles != 0;
    int developer = 0;
    settings.developerActions = ReadInt(misc, "developeractions", developer) && developer != 0;
    const qlr::TiXmlElement* controls = root->FirstChildElement("controls");
    int value = 0;
    settings.joypadPreferred = ReadInt(controls, "joypadpreferred", value) && value != 0;
    value = 0;
    settings.joypadHints = ReadInt(controls, "joypadonscreenhints", value) && value != 0;
    value = 0;
    if (ReadInt(controls, "preset", value))
        settings.controlsPreset = value;
    if (!Value(misc, "currlanguage"))
        misc->SetAttribute("currlanguage", settings.languages[0].c_str());
    const std::string current = Value(misc, "currlanguage") ? Value(misc, "currlanguage") : "";
    settings.selectedLanguage = 0;
    bool found = false;
    for (std::size_t i = 0; i < settings.languages.size(); ++i) {
        if (settings.languages[i] == current) {
            settings.selectedLanguage = static_cast<int>(i);
            found = true;
            break;
        }
    }
    if (!found)
        qlr::LogSeamF(3, "Cannot find selected language, using first one (%s)", settings.languages[0].c_str());
    return settings;
}

std::string GetLanguageFile(const std::string& name)
{
    return "scripts/strings_" + name + ".xml";
}

bool IsSafeProfileName(const std::string& name)
{
    if (name.empty() || name.size() > 16)
        return false;
    for (unsigned char c : name) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum && c != '_' && c != ' ')
            return false;
    }
    return true;
}

std::string ReadSettingsProfile(const qlr::TiXmlElement* root)
{
    const qlr::TiXmlElement* misc = root ? root->FirstChildElement("misc") : nullptr;
    const char* profile = Value(misc, "profile");
    return profile && IsSafeProfileName(profile) ? std::string(profile) : std::string();
}
