// The resource classes of the model and animation code: models ("xob"),
// animations ("anm") and animation sets ("aset"), entered once so that every
// resource manager registers their loaders in its Init.
#include "models/qlr_animation.h"
#include "models/qlr_animset.h"
#include "models/qlr_meshobject.h"
#include "models/qlr_meshobjectinstance.h"
#include "resources/qlr_resourcemanager.h"

namespace qlr {

namespace {

// Empty mesh instances for the manager's item factories (saved games).
InstanceFactory<MeshObjectInstance> g_MeshInstances("MeshObjectInstance");

void RegisterAnimationResourceClasses(ResourceManager& manager)
{
    manager.GetFactories().Register(g_MeshInstances);
    manager.RegisterResourceLoader("xob", new ResourceLoaderOf<MeshObject>());
    manager.RegisterResourceLoader("anm", new ResourceLoaderOf<Animation>());
    manager.RegisterResourceLoader("aset", new ResourceLoaderOf<Animset>());
}

[[maybe_unused]] const bool g_bAnimationClassesEntered = AddResourceClassRegistrar(RegisterAnimationResourceClasses);

} // namespace

} // namespace qlr
