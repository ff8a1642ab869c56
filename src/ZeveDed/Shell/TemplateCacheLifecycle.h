// The game's template caches (track materials, entity style records and
// entity template data): the framework fills them right after it has read
// the game constants from a newly loaded static data store, and empties
// them at its teardown, before the store goes and while the material
// system still exists. The entities' side implements it; the game's set-up
// chooses it (GameParts::createTemplateCaches).
#pragma once

class TemplateCacheLifecycle {
public:
    virtual ~TemplateCacheLifecycle() = default;

    virtual void Preload() = 0;
    virtual void Release() = 0;
};
