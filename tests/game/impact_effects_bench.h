// What the impact effect tests share: a sound system that records what it
// plays (shader, flags, where its source stood, the volumes set) and can be
// told to refuse a play, a water surface of the ocean's type that records
// the water decals it is handed, and the player's view with or without a
// controlled entity.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "ZeveDed/Impacts/ImpactView.h"
#include "sound/qlr_soundshadersource.h"
#include "sound/qlr_xsoundset.h"
#include "sound/qlr_xsoundsetdef.h"
#include "sound/sound_fixture.h"
#include "world/qlr_waterdecaldesc.h"
#include "world/qlr_worldrenderers.h"

namespace impact_bench {

// One play the sound system was asked for.
struct Played {
    std::string shader;
    qlr::uint flags = 0;
    qlr::Vector3 at = qlr::Vector3(0.0f, 0.0f, 0.0f);
};

class RecordingSounds : public soundtest::RecordingSystem {
public:
    // The handle a refused play answers (0 or 0xFFFFFFFF); the next
    // `refusals` plays are refused.
    qlr::uint refusal = qlr::SOUND_NOT_PLAYING;
    int refusals = 0;
    std::vector<Played> plays;
    std::vector<float> volumes;

    qlr::uint Play(qlr::uint scene, qlr::XSoundShader* shader, qlr::uint flags, qlr::XSoundSource* source,
                   float volume) override
    {
        if (shader)
            plays.push_back({shader->GetName().cstr(), flags,
                             source ? source->GetSoundCenter() : qlr::Vector3(0.0f, 0.0f, 0.0f)});
        if (refusals > 0) {
            --refusals;
            return refusal;
        }
        return soundtest::RecordingSystem::Play(scene, shader, flags, source, volume);
    }
    using soundtest::RecordingSystem::Play;
    bool SetVolume(qlr::uint handle, float volume) override
    {
        volumes.push_back(volume);
        return soundtest::RecordingSystem::SetVolume(handle, volume);
    }
    using soundtest::RecordingSystem::SetVolume;
    // Ends the sounds of the source as a back end does, noting how many.
    void EndSounds(qlr::XSoundSource* source) override
    {
        for (qlr::uint i = 0; i < MAX_SOUND_SCENES; ++i)
            for (qlr::XSoundRef* ref = scenes[i].head; ref;) {
                qlr::XSoundRef* next = ref->next;
                if (ref->sound && ref->sound->GetSource() == source && EndSound(ToHandle(ref)))
                    ++endedBySource;
                ref = next;
            }
    }
    using soundtest::RecordingSystem::EndSounds;
    int endedBySource = 0;
    std::vector<std::string> Shaders() const
    {
        std::vector<std::string> names;
        for (const Played& p : plays)
            names.push_back(p.shader);
        return names;
    }
    // Shaders of these names, each with one sample of its name.
    void MakeShaders(std::initializer_list<const char*> names)
    {
        auto* cls = static_cast<qlr::SoundShaderClass*>(GetShaderClass(0));
        for (const char* name : names) {
            qlr::SoundShaderSource source(cls, name);
            source.GetSamples().Insert(qlr::String(name));
            CreateShader(name)->InitFromSource(&source);
        }
    }
};

// A water surface of the ocean's type: the world hands it its water decals.
class RecordingWater : public qlr::WaterSurfaceRenderer {
public:
    bool HasType(qlr::uint id) const override
    {
        return id == qlr::TYPEID_OCEANRENDERER || qlr::WaterSurfaceRenderer::HasType(id);
    }
    qlr::uint GetTypeID() const override { return qlr::TYPEID_OCEANRENDERER; }
    void Render(qlr::Pipeline*, const qlr::CameraParams&, const qlr::ViewFrustum&, qlr::RenderType) override {}
    qlr::Vector3 GetWaterSpeed() override { return speed; }
    void AddWaterDecal(const qlr::WaterDecalDesc& desc, float lifetime) override
    {
        decals.push_back(desc);
        lifetimes.push_back(lifetime);
    }
    qlr::Vector3 speed = qlr::Vector3(0.0f, 0.0f, 0.0f);
    std::vector<qlr::WaterDecalDesc> decals;
    std::vector<float> lifetimes;
};

// The player's view: no camera, and the controlled entity where the test
// puts it (none while `controlled` is false).
class Listener : public ImpactView {
public:
    bool GetViewCamera(qlr::CameraParams&) const override { return false; }
    bool GetControlledPosition(qlr::Vector3& out) const override
    {
        if (controlled)
            out = position;
        return controlled;
    }
    bool controlled = false;
    qlr::Vector3 position = qlr::Vector3(0.0f, 0.0f, 0.0f);
};

} // namespace impact_bench
