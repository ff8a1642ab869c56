#include "AILib/HandlerLoadResolver.h"

#include "AILib/AIManager.h"
#include "AILib/AIPlan.h"
#include "AILib/ObjectHandlerBase.h"
#include "core/qlr_serialize.h"

void* HandlerLoadResolver::ReadCreated(qlr::SerializeInputAdapter& in, std::uint32_t tag)
{
    const qlr::uint key = in.ReadPointer();
    if (in.HasReadError() || key == 0)
        return nullptr;
    const int index = in.FindTOCItemIndex(key);
    if (index < 0)
        return nullptr;
    const qlr::SerializeAdapter::TOCItem& item = in.GetTOC()[static_cast<qlr::uint>(index)];
    if (!item.stored || item.type != tag)
        return nullptr;
    return in.GetObject(index);
}

ObjectHandlerBase* HandlerLoadResolver::HandlerFor(void* created) const
{
    return static_cast<ObjectHandlerBase*>(created);
}

Object* HandlerLoadResolver::ObjectFor(void* created) const
{
    return static_cast<Object*>(created);
}

AIPlan* HandlerLoadResolver::PlanFor(void* created) const
{
    return static_cast<AIPlan*>(created);
}

qlr::Instance* HandlerLoadResolver::InstanceFor(void* created) const
{
    return static_cast<qlr::Instance*>(created);
}

std::uint32_t HandlerLoadResolver::InstanceTag()
{
    return tideai::AIManager::kCustomTag;
}

std::unique_ptr<AIPlan> HandlerLoadResolver::ClaimPlan(void* created)
{
    AIPlan* plan = created ? PlanFor(created) : nullptr;
    if (!plan || !m_claimed.insert(created).second)
        return nullptr;
    return std::unique_ptr<AIPlan>(plan);
}

ObjectHandlerBase* HandlerLoadResolver::ClaimHandler(void* created)
{
    ObjectHandlerBase* handler = created ? HandlerFor(created) : nullptr;
    if (!handler || !m_claimed.insert(created).second)
        return nullptr;
    return handler;
}
