#include "sound/qlr_soundshadersource.h"

#include "sound/qlr_soundshaderclass.h"

namespace qlr {

SoundShaderSource::SoundShaderSource(const SoundShaderClass* cls, const char* name) : BaseSource(cls, name) {}

void SoundShaderSource::CopyData(BaseSource* target) const
{
    if (auto* shaderSource = dynamic_cast<SoundShaderSource*>(target))
        CopyData(shaderSource);
    else
        BaseSource::CopyData(target);
}

void SoundShaderSource::CopyData(SoundShaderSource* target) const
{
    if (!target || target == this)
        return;
    BaseSource::CopyData(target);
    target->m_Samples.Clear();
    for (const String& sample : m_Samples)
        target->m_Samples.Insert(sample);
}

} // namespace qlr
