// A world's post-process slot given an effect of the post-process manager
// with a material.
#pragma once

namespace qlr {
class BaseWorld;
class Material;
} // namespace qlr

namespace game {

// The manager's effect of that name (found or made) in the slot of the
// world with the material and the priority; nothing when the world, the
// manager, the effect or the material is missing.
void InstallPostProcessEffect(qlr::BaseWorld* world, unsigned slot, const char* effectName, qlr::Material* material,
                              int priority);

} // namespace game
