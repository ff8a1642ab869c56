#include "ZeveDed/Entities/Interactive/BayHost.h"

#include "ZeveDed/Entities/BaySet.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "core/qlr_serialize.h"
#include "core/qlr_serializereadrun.h"
#include "world/qlr_entity.h"

namespace game {

BayHost::BayHost() = default;

BayHost::~BayHost()
{
    ClearBays();
}

void BayHost::ClearBays()
{
    m_bayObjects.clear();
    m_bayNumber = -1;
    m_hangarBays.reset();
}

BaySet* BayHost::MakeBaySet(bool isCarrier, GameEntity* owner)
{
    if (!m_hangarBays && owner)
        m_hangarBays = owner->NewBaySet(isCarrier);
    return m_hangarBays.get();
}

void BayHost::TakeBays(BayHost& other)
{
    m_bayObjects = std::move(other.m_bayObjects);
    m_bayNumber = other.m_bayNumber;
    m_hangarBays = std::move(other.m_hangarBays);
}

void BayHost::WriteBays(qlr::SerializeOutputAdapter& out) const
{
    const size_t count = m_bayObjects.size() < 255 ? m_bayObjects.size() : 255;
    out.WriteUInt8(static_cast<qlr::uchar>(count));
    for (size_t i = 0; i < count; ++i)
        out.WriteReference(qlr::Entity::INSTANCE_TAG, m_bayObjects[i]);
    out.WriteBool(m_hangarBays != nullptr);
    if (m_hangarBays) {
        out.WriteUInt32(static_cast<qlr::uint>(m_bayNumber));
        m_hangarBays->Write(out);
    }
}

void BayHost::ReadBays(qlr::SerializeInputAdapter& in)
{
    qlr::SerializeReadRun run(in);
    ReadBays(run);
}

void BayHost::ReadBays(qlr::SerializeReadRun& run)
{
    const unsigned count = run.UInt8();
    std::vector<qlr::Entity*> objects;
    for (unsigned i = 0; i < count && !run.HasReadError(); ++i)
        objects.push_back(static_cast<qlr::Entity*>(run.Reference(qlr::Entity::INSTANCE_TAG)));
    const bool hasBay = run.Bool();
    if (run.HasReadError())
        return;
    std::unique_ptr<BaySet> set;
    int bayNumber = -1;
    if (hasBay) {
        bayNumber = static_cast<int>(run.UInt32());
        if (m_bayOwner)
            set = m_bayOwner->NewBaySet(false);
        if (run.HasReadError() || !set || !set->Read(run.Flushed())) {
            run.SetReadError();
            return;
        }
    }
    m_bayObjects = std::move(objects);
    m_bayNumber = bayNumber;
    m_hangarBays = std::move(set);
}

} // namespace game
