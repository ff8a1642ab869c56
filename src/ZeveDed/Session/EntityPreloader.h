// The walk over a world's entity sources before the world makes its
// entities: every source goes to the preparation of the first kind its
// definition inherits (a character's preload, for one, queues its
// animations and models), so that what it shows is being loaded by the
// time the entity is made. An entity world that a source names is walked
// in turn, each file once per preloader.
#pragma once

#include <set>
#include <string>

#include "ZeveDed/Entities/Interactive/EntityWorldPreloader.h"

namespace qlr {
class EntityData;
}

class EntityPreloader : public game::EntityWorldPreloader {
public:
    // Answers the number of sources of the data prepared (a source of no
    // kind is passed over).
    unsigned Preload(const qlr::EntityData& data);
    // Reads the entity file through the current entity manager and walks
    // its sources; nothing for a file walked before or one that cannot be
    // read.
    void PreloadEntityWorld(const char* file) override;

    // The character sources prepared, those of the entity worlds included.
    unsigned GetCharacterCount() const { return m_characters; }

private:
    std::set<std::string> m_worlds;
    unsigned m_characters = 0;
};
