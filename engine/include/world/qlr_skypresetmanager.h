// The named sky presets of the running engine, read from the sky preset
// file (root "Weather", one "WeatherEffect" a preset). Preset 0 is always
// the built-in default preset "default weather" unless the file itself
// defines that name. Names are compared byte by byte, with case. The world
// manager owns one manager and applies its presets to every world's sky.
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_strings.h"
#include "world/qlr_atmospheresetting.h"

namespace qlr {

class TiXmlDocument;
class TiXmlElement;
class WorldManager;

class QLR_API SkyPresetManager {
public:
    QLR_MEMORY_OPERATORS
    static constexpr const char* DEFAULT_PRESET = "default weather";
    static constexpr const char* LOAD_FAILED_MESSAGE =
        "WorldManager::LoadSkyPresets failed, probably corrupted XML file with presets definitions";
    // FindPresetI's answer for no preset.
    static constexpr uint NOT_FOUND = ~0u;
    // A preset name filter of this length or more cannot match.
    static constexpr uint MAX_FILTER_NAME = 256;

    // The default preset alone.
    SkyPresetManager();
    SkyPresetManager(const SkyPresetManager& other) = default;
    SkyPresetManager& operator=(const SkyPresetManager& other) = default;

    // Reads the presets of a sky preset file: without keep the list first
    // restarts from the default preset; with keep, presets of names already
    // present are replaced in place and new names appended. A document
    // without a "Weather" element changes nothing. False when the file
    // cannot be read or parsed (the presets stay as they were). The name
    // is kept either way.
    bool Load(CStr fileName, bool keep);
    // The same for a parsed document (false when it holds a parse error).
    bool LoadDocument(const TiXmlDocument& document, bool keep);
    // Reads first and the "WeatherEffect" elements after it (only those
    // whose "Name" is name, when name is given) into the presets. Each
    // element starts from the preset read before it in the same call, so
    // what it leaves out it inherits.
    bool LoadXML(const TiXmlElement* first, CStr name, bool keep);
    // Reads one "WeatherEffect" element into a preset; false (preset
    // untouched) for a null element or one without a "Name".
    static bool LoadXML(const TiXmlElement* element, AtmosphereSetting& preset);

    // Reports a load failure not reported yet, then the preset of that name
    // or null.
    const AtmosphereSetting* FindPreset(CStr name) const;
    AtmosphereSetting* FindPreset(CStr name, bool);
    // The index of the first preset of that name; NOT_FOUND for a null or
    // empty name or none of that name.
    uint FindPresetI(CStr name) const;

    uint GetNumPresets() const { return m_Presets.Count(); }
    // The index is not checked.
    AtmosphereSetting& GetPreset(uint index) { return m_Presets[index]; }
    const AtmosphereSetting& GetPreset(uint index) const { return m_Presets[index]; }
    Array<AtmosphereSetting>& GetPresets() { return m_Presets; }
    const Array<AtmosphereSetting>& GetPresets() const { return m_Presets; }
    const char* GetFileName() const { return m_FileName.cstr(); }
    bool IsValid() const { return m_Presets.Count() != 0; }

    // Appends a copy (the preset may be one of this list) and answers its
    // index, or NOT_FOUND when memory ran out.
    uint AddPreset(const AtmosphereSetting& preset);
    // Removes the preset of that name (never preset 0); the ones after it
    // move down by one and every world's sky re-reads the presets.
    void DeletePreset(CStr name);
    // No presets at all.
    void Release() { m_Presets.Clear(); }
    // The default preset alone.
    void InitWithDefaultPreset();

    // Marks a failed load, reported by the next look-up or notification.
    void SetFatalError() { m_iFatalError = 1; }
    // 0 no failure, 1 a failure not reported yet, 2 reported.
    int GetFatalError() const { return m_iFatalError; }

private:
    friend class WorldManager;

    bool IsIndexValid(uint index) const { return index < m_Presets.Count(); }
    uint AddPresetI(uint index);
    void DeletePreset(uint index);
    void AddDefaultPreset();
    // Logs a failure not reported yet, once.
    void TestFatalError() const;

    Array<AtmosphereSetting> m_Presets;
    BaseString<CStrTraits> m_FileName;
    mutable int m_iFatalError = 0;
};

} // namespace qlr
