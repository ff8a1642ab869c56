#include "ZeveDed/Entities/CameraEffect.h"

namespace game {

void CameraEffect::Start(unsigned sprites)
{
    m_running = true;
    m_sprites = sprites;
}

void CameraEffect::Stop()
{
    m_running = false;
    m_sprites = 0;
}

} // namespace game
