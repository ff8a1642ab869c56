// A post-process manager for the game's tests: it makes each effect once,
// by name, and answers it with a reference for the caller; the render
// setting is the test's.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "world/qlr_postprocesseffect.h"
#include "world/qlr_postprocessmanagerbase.h"

class NamedEffect : public qlr::PostProcessEffect {
public:
    explicit NamedEffect(std::string n) : name(std::move(n)) {}
    std::string name;
};

class RecordingEffects : public qlr::PostProcessManagerBase {
public:
    ~RecordingEffects() override
    {
        for (auto& [name, effect] : made)
            effect->Release();
    }
    qlr::PostProcessEffect* FindOrCreate(qlr::CStr name) override
    {
        auto& effect = made[name.cstr()];
        if (!effect)
            effect = new NamedEffect(name.cstr());
        effect->AddRef();
        return effect;
    }
    bool Remove(qlr::PostProcessEffect*) override { return false; }
    qlr::uint GetRenderSettings() const override { return setting; }
    std::map<std::string, NamedEffect*> made;
    qlr::uint setting = 0;
};
