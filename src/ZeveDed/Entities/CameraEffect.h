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
    float GetShield() const { return m_shield; }

private:
    int m_camera = -1;
    bool m_running = false;
    unsigned m_sprites = 0;
    unsigned m_frames = 0;
    float m_shield = 0.0f;
};

} // namespace game
