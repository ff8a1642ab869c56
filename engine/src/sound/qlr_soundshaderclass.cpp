#include "sound/qlr_soundshaderclass.h"

namespace qlr {

uint SoundShaderClass::TYPE;
uint SoundShaderClass::STREAM;
uint SoundShaderClass::VOLUME;
uint SoundShaderClass::RANGE;
uint SoundShaderClass::PRIORITY;
uint SoundShaderClass::MINRANGE;
uint SoundShaderClass::ROLLOFF;
uint SoundShaderClass::DOPPLER;
uint SoundShaderClass::BPS;
uint SoundShaderClass::BEGINLOOP;
uint SoundShaderClass::ENDLOOP;
uint SoundShaderClass::FREQUENCY;
uint SoundShaderClass::NOTEST;
uint SoundShaderClass::CYCLE;
uint SoundShaderClass::FREQCONTROL;
uint SoundShaderClass::DIRECTIONAL;
uint SoundShaderClass::INNERCONEANGLE;
uint SoundShaderClass::OUTERCONEANGLE;
uint SoundShaderClass::INNERCONEVOLUME;
uint SoundShaderClass::OUTERCONEVOLUME;
uint SoundShaderClass::INNERCONELPF;
uint SoundShaderClass::OUTERCONELPF;
uint SoundShaderClass::INNERCONEREVERB;
uint SoundShaderClass::OUTERCONEREVERB;

namespace {

constexpr ParmEnum kTypeUndefined{"undefined", nullptr, {.i = 0}};
constexpr ParmEnum kTypeAmbient{"ambient", nullptr, {.i = 1}};
constexpr ParmEnum kTypeSpatial{"spatial", nullptr, {.i = 2}};
constexpr ParmEnum kTypeMusic{"music", nullptr, {.i = 3}};
constexpr const ParmEnum* kTypes[] = {&kTypeUndefined, &kTypeAmbient, &kTypeSpatial, &kTypeMusic, nullptr};

constexpr ParmEnum kDistanceQuart{"quart", nullptr, {.f = 2048.0f}};
constexpr ParmEnum kDistanceHalf{"half", nullptr, {.f = 4096.0f}};
constexpr ParmEnum kDistanceHigh{"high", nullptr, {.f = 8192.0f}};
constexpr const ParmEnum* kDistances[] = {&kDistanceQuart, &kDistanceHalf, &kDistanceHigh, nullptr};

constexpr ParmEnum kBits16{"16", nullptr, {.i = 16}};
constexpr ParmEnum kBits8{"8", nullptr, {.i = 8}};
constexpr const ParmEnum* kBits[] = {&kBits16, &kBits8, nullptr};

} // namespace

SoundShaderClass::SoundShaderClass()
{
    auto add = [this](DataVarType type, const char* name, const char* def, const char* editor, const char* range,
                      const char* label, const ParmEnum* const* enums) {
        return AddVariableDef(BaseVariableDef(type, name, def, editor, range, label, enums));
    };
    TYPE = add(DVT_INT, "type", "spatial", "combobox", nullptr, "Type of sound", kTypes);
    STREAM = add(DVT_BOOL, "stream", "false", "checkbox", nullptr, "Is streamed", nullptr);
    VOLUME = add(DVT_FLOAT, "volume", "1.0", "slider", "0.0 1.0 0.01", "Volume", nullptr);
    RANGE = add(DVT_FLOAT, "range", "4096.0", "editbox", "0.0 65536.0 0", "Max distance", kDistances);
    PRIORITY = add(DVT_INT, "priority", "0", "slider", "-128 127 1", "Priority (higher overrides lower)", nullptr);
    MINRANGE = add(DVT_FLOAT, "minrange", "0.0", "editbox", "0.0 65536.0 0", "Minimum distance", kDistances);
    ROLLOFF = add(DVT_FLOAT, "rolloff", "1.0", "slider", "0.1 2.0 0.1", "RolloffFactor", nullptr);
    DOPPLER = add(DVT_FLOAT, "doppler", "1.0", "slider", "0.1 10 0.1", nullptr, nullptr);
    BPS = add(DVT_INT, "bps", "16", "combobox", nullptr, "Bits Per Sample", kBits);
    BEGINLOOP = add(DVT_INT, "beginloop", "0", "editbox", nullptr, "Begin of loop in samples", nullptr);
    ENDLOOP = add(DVT_INT, "endloop", "0", "editbox", nullptr, "End of loop in samples", nullptr);
    FREQUENCY = add(DVT_INT, "frequency", "44100", "editbox", "4800 48000 1", "Samples per second", nullptr);
    NOTEST = add(DVT_BOOL, "notest", "false", "checkbox", nullptr, "Is testing hearability", nullptr);
    CYCLE = add(DVT_BOOL, "cycle", "false", "checkbox", nullptr, "Cycling samples, instead of random", nullptr);
    FREQCONTROL = add(DVT_BOOL, "freqcontrol", "false", "checkbox", nullptr, "Allows frequency change", nullptr);
    DIRECTIONAL = add(DVT_BOOL, "directional", "false", "checkbox", nullptr, "Allows cone attenuation", nullptr);
    INNERCONEANGLE = add(DVT_FLOAT, "innerconeangle", "45.0", "slider", "1 360 1", "Inner cone angle", nullptr);
    OUTERCONEANGLE = add(DVT_FLOAT, "outerconeangle", "90.0", "slider", "1 360 1", "Outer cone angle", nullptr);
    INNERCONEVOLUME = add(DVT_FLOAT, "innerconevolume", "1.0", "slider", "0 1 0.01", "Inner cone volume", nullptr);
    OUTERCONEVOLUME = add(DVT_FLOAT, "outerconevolume", "0.708", "slider", "0 1 0.01", "Outer cone volume", nullptr);
    INNERCONELPF = add(DVT_FLOAT, "innerconelpf", "0.0", "slider", "0 1 0.01", "Inner cone LPF", nullptr);
    OUTERCONELPF = add(DVT_FLOAT, "outerconelpf", "0.25", "slider", "0 1 0.01", "Outer cone LPF", nullptr);
    INNERCONEREVERB = add(DVT_FLOAT, "innerconereverb", "0.708", "slider", "0 1 0.01", "Inner cone reverb", nullptr);
    OUTERCONEREVERB = add(DVT_FLOAT, "outerconereverb", "1.0", "slider", "0 1 0.01", "Outer cone reverb", nullptr);
}

bool SoundShaderClass::IsVariableUsed(uint index, const BaseSource* source) const
{
    if (index < INNERCONEANGLE || index > OUTERCONEREVERB)
        return true;
    return source && source->GetBooleanDef(DIRECTIONAL, false);
}

} // namespace qlr
