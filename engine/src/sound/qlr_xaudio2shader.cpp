#include "sound/qlr_xaudio2shader.h"

#include "sound/qlr_xaudio2system.h"

namespace qlr {

XAudio2Shader::XAudio2Shader(XAudio2System* owner, CStr name) : XSoundShader(owner, name) {}

} // namespace qlr
