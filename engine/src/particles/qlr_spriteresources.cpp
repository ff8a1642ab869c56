// The resource classes of sprites: the loader of "spr" files and the item
// factory of sprite instances (saved games), entered once so that every
// resource manager registers them in its Init.
#include "particles/qlr_sprite.h"
#include "resources/qlr_resourcemanager.h"
#include "world/qlr_vspriteinstance.h"

namespace qlr {

namespace {

InstanceFactory<VSpriteInstance> g_SpriteInstances("VSpriteInstance");

void RegisterSpriteResourceClasses(ResourceManager& manager)
{
    manager.GetFactories().Register(g_SpriteInstances);
    manager.RegisterResourceLoader("spr", new ResourceLoaderOf<Sprite>());
}

[[maybe_unused]] const bool g_bSpriteClassesEntered = AddResourceClassRegistrar(RegisterSpriteResourceClasses);

} // namespace

} // namespace qlr
