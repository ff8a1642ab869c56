// The list of sky presets the world manager keeps and applies to every
// world's sky: read from a "Weather" file, the first preset the default.
// The sky subsystem's preset manager implements it; until that subsystem
// exists its stand-in does. The world manager makes it with
// SkyPresetManager::Create, through the maker the implementation entered.
#pragma once

#include "common/qlr_strings.h"

namespace qlr {

class AtmosphereSetting;

class QLR_API SkyPresetManager {
public:
    QLR_MEMORY_OPERATORS
    static constexpr const char* DEFAULT_PRESET = "default weather";
    enum LoadState : int { LOAD_OK = 0, LOAD_FAILED = 1, LOAD_REPORTED = 2 };

    using Maker = SkyPresetManager* (*)();
    // False (and nothing entered) for a null maker or when one is entered.
    static bool SetMaker(Maker maker);
    // A new, empty list; null without a maker.
    static SkyPresetManager* Create();

    virtual ~SkyPresetManager() = default;
    // Reads the presets of a file; without append the list first becomes
    // the default preset alone. False when the file cannot be read (the
    // list is then left as it was).
    virtual bool Load(CStr fileName, bool append) = 0;
    virtual void AddDefaultPreset() = 0;
    // The index of the preset with that name, compared without case, or -1.
    virtual int FindPresetI(CStr name) const = 0;
    virtual void Clear() = 0;
    virtual uint GetNumPresets() const = 0;
    virtual const AtmosphereSetting& GetPreset(uint i) const = 0;
    virtual const char* GetFileName() const = 0;
    virtual void ClearFileName() = 0;
    virtual int GetLoadState() const = 0;
    virtual void SetLoadState(int state) = 0;
};

} // namespace qlr
