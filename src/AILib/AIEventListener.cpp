#include "AILib/AIEventListener.h"

#include "AILib/Object.h"

void AIEventListener::NotifyHit(Object* hit, Object*, float)
{
    if (!hit)
        return;
    if (Object::DataRecord* record = hit->GetDataRecord(0))
        record->flags |= Object::kHitFlag;
}
