#include "world/qlr_vspriteinstance.h"

#include "core/qlr_serialize.h"

namespace qlr {

AAB VSpriteInstance::ComputeWorldBoundBox(const Matrix43& matrix, uint)
{
    const float r = m_Size.x > m_Size.y ? m_Size.x : m_Size.y;
    const Vector3& at = matrix.m[3];
    return AAB(Vector3(at.x - r, at.y - r, at.z - r), Vector3(at.x + r, at.y + r, at.z + r));
}

void VSpriteInstance::Serialize(SerializeOutputAdapter& out)
{
    VObjectInstance::Serialize(out);
    out.WriteFloat(m_fExtraValue);
}

void VSpriteInstance::Serialize(SerializeInputAdapter& in)
{
    VObjectInstance::Serialize(in);
    m_fExtraValue = in.ReadFloat();
}

} // namespace qlr
