// The parameters of a sound shader as typed property definitions: they
// drive the reading of the shader file (names and value types), its writing
// (names and named values) and an editor (control, range, label).
#pragma once
#include "core/qlr_typeids.h"
#include "resources/qlr_basesource.h"

namespace qlr {

class QLR_API SoundShaderClass : public BaseClass {
    QLR_TYPE_INFO(SoundShaderClass, BaseClass, TYPEID_SOUNDSHADERCLASS)
public:
    SoundShaderClass();
    ~SoundShaderClass() override = default;

    // The cone parameters count only for a source that sets "directional".
    bool IsVariableUsed(uint index, const BaseSource* source) const override;

    static uint TYPE;
    static uint STREAM;
    static uint VOLUME;
    static uint RANGE;
    static uint PRIORITY;
    static uint MINRANGE;
    static uint ROLLOFF;
    static uint DOPPLER;
    static uint BPS;
    static uint BEGINLOOP;
    static uint ENDLOOP;
    static uint FREQUENCY;
    static uint NOTEST;
    static uint CYCLE;
    static uint FREQCONTROL;
    static uint DIRECTIONAL;
    static uint INNERCONEANGLE;
    static uint OUTERCONEANGLE;
    static uint INNERCONEVOLUME;
    static uint OUTERCONEVOLUME;
    static uint INNERCONELPF;
    static uint OUTERCONELPF;
    static uint INNERCONEREVERB;
    static uint OUTERCONEREVERB;
};

} // namespace qlr
