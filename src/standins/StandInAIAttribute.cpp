#include "standins/StandInAIAttribute.h"

#include "AILib/AIRecords.h"

namespace gamestandins {

void StandInAIAttribute::PublishOnce()
{
    const AIRecords* records = AIRecords::Get();
    const float now = records ? records->GetGameTime() : 0.0f;
    if (published && now - lastPublished < PUBLISH_INTERVAL)
        return;
    published = true;
    lastPublished = now;
    ++publications;
}

} // namespace gamestandins
