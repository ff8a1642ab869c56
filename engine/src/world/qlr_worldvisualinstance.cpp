#include "world/qlr_worldvisualinstance.h"

#include "resources/qlr_vobject.h"

namespace qlr {

WorldVisualInstance* WorldVisualInstance::Of(VObjectInstance* instance)
{
    return dynamic_cast<WorldVisualInstance*>(instance);
}

} // namespace qlr
