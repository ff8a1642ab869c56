#include "standins/qlr_standinskypresetmanager.h"

#include "core/qlr_logseam.h"
#include "files/qlr_xml.h"

namespace qlr {

void StandInSkyPresetManager::AddDefaultPreset()
{
    StandInAtmosphereSetting preset;
    preset.name = DEFAULT_PRESET;
    m_Presets.push_back(preset);
}

int StandInSkyPresetManager::FindPresetI(CStr name) const
{
    if (!name.cstr())
        return -1;
    for (size_t i = 0; i < m_Presets.size(); ++i) {
        if (CStr(m_Presets[i].name.cstr()).cmpi(name) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

bool StandInSkyPresetManager::Load(CStr fileName, bool append)
{
    m_FileName = fileName;
    TiXmlDocument document;
    if (!fileName.cstr() || !document.LoadFile(fileName.cstr()) || document.Error())
        return false;
    const TiXmlElement* root = document.RootElement();
    if (!root || CStr(root->Value()) != CStr("Weather"))
        return false;
    if (!append) {
        m_Presets.clear();
        AddDefaultPreset();
    }
    if (m_Presets.empty() || FindPresetI(DEFAULT_PRESET) != 0)
        LogSeamF(0, "Default sky preset wasn't set, why?");
    for (const TiXmlElement* e = root->FirstChildElement("WeatherEffect"); e;
         e = e->NextSiblingElement("WeatherEffect")) {
        const CStr name = e->Attribute("Name", static_cast<const char*>(nullptr));
        if (name.IsEmpty())
            continue;
        const int at = FindPresetI(name);
        StandInAtmosphereSetting preset;
        preset.name = name;
        if (at >= 0)
            m_Presets[static_cast<size_t>(at)] = preset;
        else
            m_Presets.push_back(preset);
    }
    return true;
}

namespace {

// The world manager makes its preset list through this maker.
[[maybe_unused]] const bool g_bChosen =
    SkyPresetManager::SetMaker([]() -> SkyPresetManager* { return new StandInSkyPresetManager(); });

} // namespace

} // namespace qlr
