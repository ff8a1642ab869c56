// The walk over a world's entity sources before the world makes its
// entities: every character source has the character's preload run, so
// that its animations and models are being loaded by the time the entity
// is made. A style's entity world is walked in turn, each file once per
// preloader.
#pragma once

#include <set>
#include <string>

#include "ZeveDed/Entities/Interactive/EntityWorldPreloader.h"

namespace qlr {
class EntityData;
}

class EntityPreloader : public game::EntityWorldPreloader {
public:
    // Answers the number of character sources preloaded.
    unsigned Preload(const qlr::EntityData& data);
    // Reads the entity file through the current entity manager and walks
    // its sources; nothing for a file walked before or one that cannot be
    // read.
    void PreloadEntityWorld(const char* file) override;

    unsigned GetCharacterCount() const { return m_characters; }

private:
    std::set<std::string> m_worlds;
    unsigned m_characters = 0;
};
