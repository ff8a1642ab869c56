// What the options menu asks of the engine and the game's modules: the
// settings document's elements, the settings change and the settings file,
// the display modes, the picture's brightness, the master volumes, and the
// framework's languages. The engine's own host serves unless another is
// set.
#pragma once

#include <string>

namespace qlr {
class TiXmlElement;
}

class OptionsHost {
public:
    virtual ~OptionsHost() = default;
    // The settings root's child of that name, created empty when missing;
    // null without a settings document.
    virtual qlr::TiXmlElement* GetSettingsElement(const char* name) = 0;
    // Every module re-reads its settings.
    virtual void ChangeSettings() = 0;
    // Writes the settings file.
    virtual void SaveSettings() = 0;
    // The display mode of that index; false past the last.
    virtual bool GetMode(int index, int& width, int& height) = 0;
    virtual void SetBrightness(int brightness) = 0;
    // The sound system's master volumes (0-1); nothing without one.
    virtual void SetEffectsVolume(float volume) = 0;
    virtual void SetMusicVolume(float volume) = 0;
    virtual int GetLanguageCount() const = 0;
    virtual std::string GetLanguageName(int index) const = 0;
    virtual int GetCurrentLanguage() const = 0;
};

// The host in use: the one set, else the engine's.
OptionsHost* GetOptionsHost();
void SetOptionsHost(OptionsHost* host);
