// An effect drawn over a camera's view: attached to a world camera, started
// and stopped (stopping lets its sprites go), stepped each frame, and told
// the shield state of the camera's subject.
#pragma once

#include "ZeveDed/Entities/NonInteractiveEntity.h"

namespace game {

class CameraEffect : public NonInteractiveEntity {
public:
    CameraEffect(const qlr::Class* cls, const qlr::EntitySource* source) : NonInteractiveEntity(cls, source) {}

    void AttachToCamera(int camera) { m_camera = camera; }
    int GetCamera() const { return m_camera; }
    void Start(unsigned sprites);
    void Stop();
    bool IsRunning() const { return m_running; }
    unsigned GetSpriteCount() const { return m_sprites; }
    // The frame: counted while running.
    void Step(float) { m_frames += m_running ? 1 : 0; }
    unsigned GetFrames() const { return m_frames; }
    void ShowShield(float shield) { m_shield = shield; }
    // The entity whose shield state the effect shows, by its ID (0: none).
    void SetSubject(qlr::uint id) { m_subject = id; }
    qlr::uint GetSubject() const { return m_subject; }
    // A pulse through the first (0) or second (1) input: its intensity and
    // whether it shows at once.
    void Pulse(int input, float intensity, bool immediate)
    {
        if (input != 0 && input != 1)
            return;
        m_pulse[input] = intensity;
        m_pulseImmediate[input] = immediate;
    }
    float GetPulse(int input) const { return input == 0 || input == 1 ? m_pulse[input] : 0.0f; }
    bool IsPulseImmediate(int input) const { return (input == 0 || input == 1) && m_pulseImmediate[input]; }
    float GetShield() const { return m_shield; }

private:
    int m_camera = -1;
    bool m_running = false;
    unsigned m_sprites = 0;
    unsigned m_frames = 0;
    float m_shield = 0.0f;
    qlr::uint m_subject = 0;
    float m_pulse[2] = {0.0f, 0.0f};
    bool m_pulseImmediate[2] = {false, false};
};

} // namespace game
