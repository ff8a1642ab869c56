#include "world/qlr_skypresetmanager.h"

#include "core/qlr_logseam.h"
#include "files/qlr_xml.h"
#include "world/qlr_worldmanager.h"

namespace qlr {

namespace {

// Reads a weather's fair and stormy set from the first of its nice, stormy
// and combined elements: one of the two alone fills both.
template <class Set> void ReadWeatherSets(const TiXmlElement* effect, const char* nice, const char* stormy,
                                          const char* combined, Set& fairSet, Set& stormySet)
{
    const TiXmlElement* n = effect->FirstChildElement(nice);
    const TiXmlElement* s = effect->FirstChildElement(stormy);
    if (n && s) {
        fairSet.LoadXML(n);
        stormySet.LoadXML(s);
    } else if (n) {
        fairSet.LoadXML(n);
        stormySet = fairSet;
    } else if (s) {
        stormySet.LoadXML(s);
        fairSet = stormySet;
    } else if (const TiXmlElement* c = effect->FirstChildElement(combined)) {
        fairSet.LoadXML(c);
        stormySet = fairSet;
    }
}

} // namespace

SkyPresetManager::SkyPresetManager()
{
    AddDefaultPreset();
}

bool SkyPresetManager::Load(CStr fileName, bool keep)
{
    m_FileName = fileName;
    TiXmlDocument document;
    if (!fileName.cstr() || !document.LoadFile(fileName.cstr()))
        return false;
    return LoadDocument(document, keep);
}

bool SkyPresetManager::LoadDocument(const TiXmlDocument& document, bool keep)
{
    if (document.Error())
        return false;
    if (const TiXmlElement* weather = document.FirstChildElement("Weather"))
        LoadXML(weather->FirstChildElement("WeatherEffect"), CStr(), keep);
    return true;
}

bool SkyPresetManager::LoadXML(const TiXmlElement* first, CStr name, bool keep)
{
    if (!keep)
        InitWithDefaultPreset();
    if (!m_Presets.Count() || CStr(m_Presets[0].GetName()) != CStr(DEFAULT_PRESET)) {
        LogSeamF(0, "Default sky preset wasn't set, why?");
        InitWithDefaultPreset();
    }
    const bool filtered = !name.IsEmpty();
    if (filtered && name.Length() >= MAX_FILTER_NAME) {
        LogSeamF(0, "Sky preset name \"%.64s...\" is too long (%u characters at most): nothing read", name.cstr(),
                 MAX_FILTER_NAME - 1);
        return true;
    }
    AtmosphereSetting scratch;
    const TiXmlElement* next = nullptr;
    for (const TiXmlElement* e = first; e; e = next) {
        next = e->NextSiblingElement("WeatherEffect");
        if (filtered) {
            const CStr own = e->Attribute("Name", static_cast<const char*>(nullptr));
            if (!own.cstr() || own != name)
                continue;
        }
        if (!LoadXML(e, scratch))
            continue;
        const uint at = FindPresetI(CStr(scratch.GetName()));
        if (next) {
            if (at != NOT_FOUND)
                m_Presets[at] = scratch;
            else
                AddPreset(scratch);
            continue;
        }
        // The last element: nothing inherits from the scratch preset any
        // more, so its curves are handed over rather than copied.
        const uint to = at != NOT_FOUND ? at : AddPreset(AtmosphereSetting());
        if (to != NOT_FOUND)
            m_Presets[to].Swap(scratch);
    }
    return true;
}

bool SkyPresetManager::LoadXML(const TiXmlElement* element, AtmosphereSetting& preset)
{
    if (!element)
        return false;
    const CStr name = element->Attribute("Name", static_cast<const char*>(nullptr));
    if (name.IsEmpty())
        return false;
    preset.SetName(name);
    ReadWeatherSets(element, "SkyDomeParamsNice", "SkyDomeParamsStormy", "SkyDomeParams", preset.GetSkyParams(false),
                    preset.GetSkyParams(true));
    ReadWeatherSets(element, "DynamicLayersParamsNice", "DynamicLayersParamsStormy", "DynamicLayersParams",
                    preset.GetCloudParams(false), preset.GetCloudParams(true));
    ReadWeatherSets(element, "OthersParamsNice", "OthersParamsStormy", "DynamicLayersParams",
                    preset.GetOtherParams(false), preset.GetOtherParams(true));
    if (const TiXmlElement* planets = element->FirstChildElement("StaticParams"))
        ReadSkyPlanets(planets, preset.GetPlanets());
    return true;
}

const AtmosphereSetting* SkyPresetManager::FindPreset(CStr name) const
{
    TestFatalError();
    const uint at = FindPresetI(name);
    return at != NOT_FOUND ? &m_Presets[at] : nullptr;
}

AtmosphereSetting* SkyPresetManager::FindPreset(CStr name, bool)
{
    TestFatalError();
    const uint at = FindPresetI(name);
    return at != NOT_FOUND ? &m_Presets[at] : nullptr;
}

uint SkyPresetManager::FindPresetI(CStr name) const
{
    if (name.IsEmpty())
        return NOT_FOUND;
    for (uint i = 0; i < m_Presets.Count(); ++i) {
        if (CStr(m_Presets[i].GetName()) == name)
            return i;
    }
    return NOT_FOUND;
}

uint SkyPresetManager::AddPreset(const AtmosphereSetting& preset)
{
    const int at = m_Presets.Insert(preset);
    return at < 0 ? NOT_FOUND : static_cast<uint>(at);
}

uint SkyPresetManager::AddPresetI(uint index)
{
    return AddPreset(m_Presets[IsIndexValid(index) ? index : 0]);
}

void SkyPresetManager::DeletePreset(CStr name)
{
    const uint at = FindPresetI(name);
    if (at != NOT_FOUND)
        DeletePreset(at);
}

void SkyPresetManager::DeletePreset(uint index)
{
    if (!IsIndexValid(index) || index == 0)
        return;
    m_Presets.RemoveAt(index);
    if (g_pWorldManager)
        g_pWorldManager->OnSkyPresetsChange(-1.0f, 0.0f, 0.0f, CStr());
}

void SkyPresetManager::InitWithDefaultPreset()
{
    Release();
    AddDefaultPreset();
}

void SkyPresetManager::AddDefaultPreset()
{
    AddPreset(AtmosphereSetting(CStr(DEFAULT_PRESET)));
}

void SkyPresetManager::TestFatalError() const
{
    if (m_iFatalError != 1)
        return;
    LogSeamF(0, "%s", LOAD_FAILED_MESSAGE);
    m_iFatalError = 2;
}

} // namespace qlr
