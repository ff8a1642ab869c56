#include "world/qlr_skystandins.h"

#include <cstdio>

#include "core/qlr_logseam.h"
#include "files/qlr_xml.h"

namespace qlr {

void SkyPresetManager::AddDefaultPreset()
{
    AtmosphereSetting preset;
    preset.name = DEFAULT_PRESET;
    m_Presets.push_back(preset);
}

int SkyPresetManager::FindPresetI(CStr name) const
{
    if (!name.cstr())
        return -1;
    for (size_t i = 0; i < m_Presets.size(); ++i) {
        if (CStr(m_Presets[i].name.cstr()).cmpi(name) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

bool SkyPresetManager::Load(CStr fileName, bool append)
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
    for (const TiXmlElement* e = root->FirstChildElement("WeatherEffect"); e; e = e->NextSiblingElement("WeatherEffect")) {
        const CStr name = e->Attribute("Name", static_cast<const char*>(nullptr));
        if (name.IsEmpty())
            continue;
        const int at = FindPresetI(name);
        AtmosphereSetting preset;
        preset.name = name;
        if (at >= 0)
            m_Presets[static_cast<size_t>(at)] = preset;
        else
            m_Presets.push_back(preset);
    }
    return true;
}

void SkyDomeRenderer::OnPresetsChange(float day, float blend1, float blend2, const AtmosphereSetting* preset, bool)
{
    char text[256];
    std::snprintf(text, sizeof text, "preset:%s:%g:%g:%g", preset ? preset->name.cstr() : "", day, blend1, blend2);
    calls.push_back(text);
}

} // namespace qlr
