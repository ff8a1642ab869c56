// The resource classes of the model and animation code: models ("xob"),
// animations ("anm") and animation sets ("aset"), entered once so that every
// resource manager registers their loaders in its Init.
#include "models/qlr_animation.h"
#include "models/qlr_animset.h"
#include "models/qlr_meshobject.h"
#include "resources/qlr_resourcemanager.h"

namespace qlr {

namespace {

void RegisterAnimationResourceClasses(ResourceManager& manager)
{
    manager.RegisterResourceLoader("xob", new ResourceLoaderOf<MeshObject>());
    manager.RegisterResourceLoader("anm", new ResourceLoaderOf<Animation>());
    manager.RegisterResourceLoader("aset", new ResourceLoaderOf<Animset>());
}

[[maybe_unused]] const bool g_bAnimationClassesEntered = AddResourceClassRegistrar(RegisterAnimationResourceClasses);

} // namespace

} // namespace qlr
