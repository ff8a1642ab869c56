// A part that moves by itself: it plays an animation of its model forward,
// backward, looped or back and forth, spins at set rates about its three
// axes, bobs along a sine track around its set-up position, and turns
// smoothly to a heading on request. Radar dishes, beacons, flags, buoys and
// moving machinery are built from it. Scripts drive it through its natives
// and learn of an animation's end through "OnAnimEnd".
#pragma once

#include <cstdint>
#include <string>

#include "ZeveDed/Entities/Parts/CPart.h"
#include "math/qlr_vector.h"

namespace qlr {
class Animation;
} // namespace qlr

namespace game {

class Animated : public CPart {
public:
    // The part flags an animated part gives meaning to.
    static constexpr std::uint32_t ANIM_LOOP = 0x100;
    static constexpr std::uint32_t ANIM_PINGPONG = 0x200;
    static constexpr std::uint32_t ANIM_PLAYING = 0x20000;
    static constexpr std::uint32_t ANIM_BACKWARD = 0x40000;
    // The instance flags of an animated mesh it shows, and those of a part
    // of a Roridu.
    static constexpr unsigned ANIMATED_INSTANCE = 16;
    static constexpr unsigned RORIDU_INSTANCE = 512;

    Animated(const qlr::Class* cls, const qlr::EntitySource* source);
    ~Animated() override;

    // ---- the save record: the part's, then the motion, then the
    // animation's name
    using CPart::Serialize;
    void Serialize(qlr::SerializeOutputAdapter& out) override;

    // ---- the engine's and the game entity's operations
    void PrepareInstanceInfo(qlr::ModelContext& context) override;
    // Spin and track, while EV_VISIBLE is set.
    void EOnVisible(qlr::Entity* other, int extra) override;
    // The turn and the animation.
    void EOnFrame(qlr::Entity* other, int extra) override;
    void CleanUp() override;
    void InitParentFromSource(const qlr::EntitySource* source) override;
    // The part's knock-off, then a throw of mass x 600 along the direction
    // with a random turn, and the animation stops.
    void KnockOff(const qlr::Vector3& direction) override;
    // The animation of that name for the part's model (null: none); its
    // speed plays its frames at 30 a second.
    qlr::Animation* SetAnimation(const char* name) override;
    // The same from the session's preload entry of an Animation row.
    qlr::Animation* SetAnimationById(int row);

    // ---- the natives
    void StartAnimForward();
    void StartAnimBackward();
    void StopAnim();
    void SetAnimProgress(float position) { m_animPosition = position; }
    // A playing time in seconds; one that is not positive plays in 1 s.
    void SetAnimSpeed(float seconds);
    void EnableAnimLoop(bool on);
    // Turns to the heading (degrees) the short way round, eased out over
    // the seconds; a time that is not positive turns in 1 s.
    void RotateToHAngle(float heading, float seconds);
    bool IsRotating() { return m_turnRate != 0.0f; }

    // ---- state
    qlr::Animation* GetAnimation() const { return m_animation; }
    const qlr::Vector3& GetSpinAngles() const { return m_angles; }
    const qlr::Vector3& GetPhase() const { return m_phase; }
    const qlr::Vector3& GetRotationRate() const { return m_rotationRate; }
    const qlr::Vector3& GetMovementRate() const { return m_movementRate; }
    const qlr::Vector3& GetTrack() const { return m_track; }
    const qlr::Vector3& GetBasePosition() const { return m_basePosition; }
    float GetAnimPosition() const { return m_animPosition; }
    float GetAnimSpeed() const { return m_animSpeed; }
    float GetTurnProgress() const { return m_turnProgress; }
    float GetTurnDelta() const { return m_turnDelta; }
    float GetTurnStart() const { return m_turnStart; }

    // The class-level preload: the model and animation a source names,
    // then the part's.
    static void PreloadResources(const qlr::EntitySource* source);

protected:
    bool ReadPartTail(qlr::SerializeInputAdapter& in) override;
    void TakePartTail() override;

private:
    // Moves the animation on by dt (0: poses it where it is).
    void StepAnimation(float dt);
    // Keeps the animation (with a reference of the part's own) and plays
    // its frames at 30 a second.
    qlr::Animation* TakeAnimation(qlr::Animation* animation);
    void ReleaseAnimation();
    void ZeroMotion();
    float TimeSlice() const;

    qlr::Animation* m_animation = nullptr;
    qlr::Vector3 m_angles = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 m_phase = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 m_rotationRate = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 m_movementRate = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 m_track = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 m_basePosition = qlr::Vector3(0.0f, 0.0f, 0.0f);
    float m_animPosition = 0.0f;
    float m_animSpeed = 0.0f;
    float m_turnRate = 0.0f;
    float m_turnProgress = 0.0f;
    float m_turnDelta = 0.0f;
    float m_turnStart = 0.0f;

    // What a record read names, taken once the whole record is read.
    struct SavedMotion {
        qlr::Vector3 vectors[6];
        float values[6] = {};
        bool hasAnimation = false;
        std::string animation;
    };
    SavedMotion m_saved;
};

} // namespace game
