// The resource classes of the model and animation code: models ("xob"),
// animations ("anm") and animation sets ("aset"), entered once so that every
// resource manager registers their loaders in its Init; and the natives of
// animated instances, entered once as a binder of the engine's script
// context.
#include "models/qlr_animation.h"
#include "models/qlr_animnatives.h"
#include "models/qlr_animset.h"
#include "models/qlr_meshobject.h"
#include "models/qlr_meshobjectinstance.h"
#include "resources/qlr_resourcemanager.h"
#include "scriptapi/qlr_quellarscript.h"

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

[[maybe_unused]] const bool g_bAnimationNativesEntered = [] {
    QuellarScriptContext::AddNativeBinder(BindAnimationNatives);
    return true;
}();

} // namespace

} // namespace qlr
