#include "sound/qlr_xsoundsample.h"

#include "sound/qlr_isoundsystem.h"

namespace qlr {

XSoundSample::XSoundSample(ISoundSystem* owner, CStr name) : m_pOwner(owner)
{
    SetName(name.cstr());
}

XSoundSample::~XSoundSample()
{
    if (m_pOwner)
        m_pOwner->RemoveSample(this);
    // The resource record gives its file handle back as it goes.
}

} // namespace qlr
