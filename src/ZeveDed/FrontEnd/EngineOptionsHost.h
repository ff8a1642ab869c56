// The options menu's host over the running engine, its renderer and sound
// system, and the framework's languages.
#pragma once

#include "ZeveDed/FrontEnd/OptionsHost.h"

class EngineOptionsHost : public OptionsHost {
public:
    qlr::TiXmlElement* GetSettingsElement(const char* name) override;
    void ChangeSettings() override;
    void SaveSettings() override;
    bool GetMode(int index, int& width, int& height) override;
    void SetBrightness(int brightness) override;
    void SetEffectsVolume(float volume) override;
    void SetMusicVolume(float volume) override;
    int GetLanguageCount() const override;
    std::string GetLanguageName(int index) const override;
    int GetCurrentLanguage() const override;
};
