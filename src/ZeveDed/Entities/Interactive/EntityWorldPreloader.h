// What an entity source's preload asks of the preloader that walks the
// world: the entities of a style's entity world (an entity file) preloaded
// in turn, before any of them is made.
#pragma once

namespace game {

class EntityWorldPreloader {
public:
    virtual ~EntityWorldPreloader() = default;
    virtual void PreloadEntityWorld(const char* file) = 0;
};

} // namespace game
