// The actions of a cutscene's timeline: one record per action of the file
// (or added by a command line), kept sorted by start time by the cutscene
// that owns them. Times are hundredths of a second.
#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace qlr {
class Entity;
}

enum CutsceneActionKind : std::uint32_t {
    CUTSCENE_NONE = 0,
    CUTSCENE_ANIM = 1,
    CUTSCENE_CAMERA = 2,
    CUTSCENE_CAMERA_TARGET = 3,
    CUTSCENE_DIALOG = 4,
    CUTSCENE_SOUND = 5,
    CUTSCENE_SCRIPT = 6,
};

// The animation an anim or camera action plays.
struct CutsceneAnimParams {
    std::uint16_t index = 0;
    std::int32_t fps = 0;
    std::int32_t blendIn = 0;
    std::uint32_t blendOut = 0;
    std::set<int> deadFrames;

    // The frame at a progress in [0, 1] of an animation of that many
    // frames, stepped back past dead frames.
    float FrameAt(float progress, unsigned frames) const;
};

struct CutsceneAction {
    // The length of a dialog added by a command line: it lasts as long as
    // its sound.
    static constexpr float OPEN_LENGTH = 9999999.0f;
    static constexpr std::uint32_t STARTED = 1;
    static constexpr std::uint32_t FINISHED = 2;
    static constexpr std::uint32_t APPLIED = 4;

    CutsceneAction(std::uint32_t k, float s, float l) : start(s), length(l), kind(k) {}
    virtual ~CutsceneAction() = default;
    virtual float EffectiveLength() const { return length; }

    float start;
    float length;
    std::uint32_t kind;
    std::uint32_t flags = 0;
    // The order of creation: actions that start together start in it.
    std::uint32_t sequence = 0;
    // The actor (anim, dialog, sound); null for the others.
    qlr::Entity* actor = nullptr;

    // anim and camera
    CutsceneAnimParams anim;
    // camera: whether the camera is applied to the world
    bool enabled = true;
    // dialog
    float overtime = 0.0f;
    int dialogIndex = 0;
    int sound = 0;
    std::string lipSyncFile;
    // sound
    std::uint16_t soundIndex = 0;
    // script
    std::string function;
    std::int32_t event = 0;
};

// An anim action lasts its length and its blend-out on top.
struct CutsceneAnimAction : CutsceneAction {
    using CutsceneAction::CutsceneAction;
    float EffectiveLength() const override { return length + static_cast<float>(anim.blendOut); }
};

// A camera-target key: from its time on the camera turns towards the named
// entity (empty: none).
struct CutsceneTargetKey {
    std::string target;
    float time = 0.0f;
};
