#include "ZeveDed/Entities/Interactive/BayHost.h"

#include "core/qlr_serialize.h"
#include "world/qlr_entity.h"

namespace game {

void BayHost::WriteBays(qlr::SerializeOutputAdapter& out) const
{
    const size_t count = m_bayObjects.size() < 255 ? m_bayObjects.size() : 255;
    out.WriteUInt8(static_cast<qlr::uchar>(count));
    for (size_t i = 0; i < count; ++i)
        out.WriteReference(qlr::Entity::INSTANCE_TAG, m_bayObjects[i]);
    out.WriteBool(false);
}

void BayHost::ReadBays(qlr::SerializeInputAdapter& in)
{
    const unsigned count = in.ReadUInt8();
    std::vector<qlr::Entity*> objects;
    for (unsigned i = 0; i < count && !in.HasReadError(); ++i)
        objects.push_back(static_cast<qlr::Entity*>(in.ReadReference(qlr::Entity::INSTANCE_TAG)));
    const bool hasBay = in.ReadBool();
    // No entity carries a bay set yet: a record with one cannot be taken.
    if (in.HasReadError() || hasBay) {
        in.SetReadError();
        return;
    }
    m_bayObjects = std::move(objects);
}

} // namespace game
