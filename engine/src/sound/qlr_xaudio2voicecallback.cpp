#include "sound/qlr_xaudio2voicecallback.h"

#include "sound/qlr_xaudio2system.h"

namespace qlr {

void XAudio2VoiceCallback::OnBufferEnd(void* bufferContext)
{
    if (bufferContext)
        m_pModule->OnBufferEnd(bufferContext);
}

} // namespace qlr
