// The natives of the scripts' "Object" that name the unit it stands for
// and hand out the handler that orders it: "GetHandler" answers the
// object's handler as its script instance (null when the object has none,
// or one that is no script handler), "GetName" the entity's name (empty
// without entity). Called on an instance that stands for no AI object, a
// native answers null or nothing.
#pragma once

#include "script/qlr_instance.h"

class Object;

namespace tideai {

class ObjectHandleNatives {
public:
    static qlr::Instance* GetHandler(Object& self);
    static const char* GetName(Object& self);
};

} // namespace tideai
