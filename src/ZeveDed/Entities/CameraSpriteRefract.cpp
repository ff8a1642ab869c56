#include "ZeveDed/Entities/CameraSpriteRefract.h"

namespace game {

bool CameraSpriteRefract::LoadSprite(const char* file)
{
    if (!file || !*file)
        return false;
    m_file = file;
    return true;
}

} // namespace game
