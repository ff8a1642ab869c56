// Stand-in: the list of sky presets, read from the "Weather" file by name
// only: each "WeatherEffect" with a "Name" replaces the preset of that name
// or is appended. Chosen by its maker (SkyPresetManager::SetMaker).
#pragma once

#include <vector>

#include "common/qlr_strings.h"
#include "standins/qlr_standinatmospheresetting.h"
#include "world/qlr_skypresetmanager.h"

namespace qlr {

class QLR_API StandInSkyPresetManager : public SkyPresetManager {
public:
    bool Load(CStr fileName, bool append) override;
    void AddDefaultPreset() override;
    int FindPresetI(CStr name) const override;
    void Clear() override { m_Presets.clear(); }
    uint GetNumPresets() const override { return static_cast<uint>(m_Presets.size()); }
    const AtmosphereSetting& GetPreset(uint i) const override { return m_Presets[i]; }
    const char* GetFileName() const override { return m_FileName.cstr(); }
    void ClearFileName() override { m_FileName = nullptr; }
    int GetLoadState() const override { return m_iLoadState; }
    void SetLoadState(int state) override { m_iLoadState = state; }

private:
    std::vector<StandInAtmosphereSetting> m_Presets;
    BaseString<CStrTraits> m_FileName;
    int m_iLoadState = LOAD_OK;
};

} // namespace qlr
