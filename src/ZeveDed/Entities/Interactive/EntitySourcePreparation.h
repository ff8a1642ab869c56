// How an entity file's source is prepared before a world makes its entity:
// each kind of entity has its own preparation (the resources it will show
// queued for loading). The session tests every source against the kinds in
// their order and hands it to the first its definition inherits; a source
// of none of them is not prepared.
#pragma once

#include <array>

namespace qlr {
class EntitySource;
}

namespace game {

class EntityWorldPreloader;

class EntitySourcePreparation {
public:
    // The kinds in the order a source's definition is tested against them.
    static constexpr std::array<const char*, 9> Kinds = {
        "SModel", "Animated", "Door2", "Hangar", "CPart", "ParticleEffect", "ParticleAmbient", "Character",
        "InteractiveEntity"};

    virtual ~EntitySourcePreparation() = default;
    // The preparation of a source of the kind (one of Kinds); worlds walks
    // the entity files a source's style names.
    virtual void Prepare(const char* kind, const qlr::EntitySource* source, EntityWorldPreloader* worlds) = 0;

    // The preparation in use: the one installed, else the one the game's
    // set-up chose.
    static EntitySourcePreparation& Get();
    // One over the chosen one; null takes it back.
    static void Install(EntitySourcePreparation* preparation);
    // The game's set-up (ChooseGameParts).
    static void Choose(EntitySourcePreparation* preparation);
};

} // namespace game
