// A refracting sprite over a camera's view: the sprite file it loaded, the
// world camera it is attached to, and its per-frame step.
#pragma once

#include <string>

#include "ZeveDed/Entities/NonInteractiveEntity.h"

namespace game {

class CameraSpriteRefract : public NonInteractiveEntity {
public:
    CameraSpriteRefract(const qlr::Class* cls, const qlr::EntitySource* source) : NonInteractiveEntity(cls, source) {}

    // False for no file name.
    bool LoadSprite(const char* file);
    const std::string& GetSpriteFile() const { return m_file; }
    void AttachToCamera(int camera) { m_camera = camera; }
    int GetCamera() const { return m_camera; }
    void Step(float) { ++m_frames; }
    unsigned GetFrames() const { return m_frames; }

private:
    std::string m_file;
    int m_camera = -1;
    unsigned m_frames = 0;
};

} // namespace game
