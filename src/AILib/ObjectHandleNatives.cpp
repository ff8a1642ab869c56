#include "AILib/ObjectHandleNatives.h"

#include "AILib/AIEntityFace.h"
#include "AILib/Object.h"
#include "AILib/ObjectHandlerBase.h"

namespace tideai {

qlr::Instance* ObjectHandleNatives::GetHandler(Object& self)
{
    return dynamic_cast<ObjectHandlerBase*>(self.GetHandler());
}

const char* ObjectHandleNatives::GetName(Object& self)
{
    const AIEntityFace* entity = self.GetEntity();
    const char* name = entity ? entity->GetName() : nullptr;
    return name ? name : "";
}

} // namespace tideai
