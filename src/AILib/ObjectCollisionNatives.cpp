#include "AILib/ObjectCollisionNatives.h"

#include "AILib/AIObjectResolver.h"
#include "AILib/CollisionRecord.h"
#include "AILib/Object.h"

namespace tideai {

void ObjectCollisionNatives::EnableCollisionChecking(Object& self, bool on)
{
    if (CollisionRecord* record = self.GetCollisionRecord())
        record->enabled = on;
}

void ObjectCollisionNatives::DisableCollisions(Object& self, qlr::Instance* other)
{
    CollisionRecord* record = self.GetCollisionRecord();
    const Object* object = AIObjectResolver::ObjectOf(other);
    if (record && object)
        record->Ignore(object->GetSerial());
}

void ObjectCollisionNatives::ReenableCollisions(Object& self, qlr::Instance* other)
{
    CollisionRecord* record = self.GetCollisionRecord();
    const Object* object = AIObjectResolver::ObjectOf(other);
    if (record && object)
        record->Unignore(object->GetSerial());
}

} // namespace tideai
