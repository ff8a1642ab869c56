// A sound shader of the audio back end. It takes its parameters and samples
// from a shader source as every sound shader does: an unchanged list of
// sample names keeps the loaded samples, and samples that stay in a changed
// list are never unloaded in between.
#pragma once
#include "core/qlr_typeids.h"
#include "sound/qlr_xsoundshader.h"

namespace qlr {

class XAudio2System;

class QLR_API XAudio2Shader : public XSoundShader {
    QLR_TYPE_INFO_MEMBERS(XAudio2Shader, XSoundShader, TYPEID_XAUDIO2SHADER)
public:
    XAudio2Shader(XAudio2System* owner, CStr name);
    ~XAudio2Shader() override = default;
};

} // namespace qlr
