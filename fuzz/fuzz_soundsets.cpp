// Reads arbitrary bytes as sound set data. An even first byte makes the rest
// a definitions file; an odd one a sound set file over fixed definitions. A
// refused file registers nothing; definitions keep their identifiers in
// order, and a set written back reads back with the same assignments.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_sound_common.h"
#include "sound/qlr_soundshaderclass.h"
#include "sound/qlr_xaudio2system.h"
#include "sound/qlr_soundshadersource.h"
#include "sound/qlr_xsoundset.h"
#include "sound/qlr_xsoundsetdef.h"
#include "sound/qlr_xsoundshader.h"
#include "sound/qlr_xaudio2system.h"

using namespace qlr;

namespace {

const char kDefinitions[] = "<d><setdef name=\"unit\"><sound id=\"fire\"/><sound id=\"move\"/>"
                            "<setdef name=\"ship\"><sound id=\"horn\"/></setdef></setdef></d>";

void CheckDefinition(const XSoundsetDef* def)
{
    const Set<XSoundsetDef::Def>& defs = def->GetDefs();
    for (uint i = 0; i < defs.Count(); ++i) {
        if (!defs[i].id || def->GetIndex(defs[i].id) != static_cast<int>(i))
            __builtin_trap();
        if (i && !(defs[i - 1] < defs[i]))
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_sound::Setup("fuzz_soundsets");
    if (size < 1 || size > (1u << 16))
        return 0;
    XAudio2System system;
    if ((data[0] & 1) == 0) {
        fuzz_models::WriteInput("defs.xml", data + 1, size - 1);
        if (!system.LoadSoundsetDefinitions("defs.xml")) {
            if (system.GetSoundsetDef("unit"))
                __builtin_trap();
            return 0;
        }
        for (const char* name : {"unit", "ship", "Vehicle", "Boat", "a"}) {
            if (const XSoundsetDef* def = system.GetSoundsetDef(name))
                CheckDefinition(def);
        }
        return 0;
    }
    fuzz_models::WriteInput("defs.xml", kDefinitions, sizeof kDefinitions - 1);
    if (!system.LoadSoundsetDefinitions("defs.xml"))
        __builtin_trap();
    CheckDefinition(system.GetSoundsetDef("ship"));
    auto* cls = static_cast<SoundShaderClass*>(system.GetShaderClass(0));
    for (const char* name : {"gun", "bell"}) {
        SoundShaderSource source(cls, name);
        system.CreateShader(name)->InitFromSource(&source);
    }
    fuzz_models::WriteInput("one.sset", data + 1, size - 1);
    XSoundset* set = system.GetSoundset("one.sset");
    if (!set) {
        if (system.GetNumSoundsets() != 0)
            __builtin_trap();
        return 0;
    }
    const uint count = set->GetNumSounds();
    if (count != set->GetSoundsetDef()->GetNumDefs())
        __builtin_trap();
    std::string names[8];
    for (uint i = 0; i < count && i < 8; ++i) {
        names[i] = set->GetRef(i).GetShaderName().cstr() ? set->GetRef(i).GetShaderName().cstr() : "";
        if (set->GetSound(i) && !set->GetSound(i)->GetShader())
            __builtin_trap();
    }
    const bool saved = set->Save();
    set->Release();
    if (system.GetNumSoundsets() != 0)
        __builtin_trap();
    if (saved) {
        XSoundset* back = system.GetSoundset("one.sset");
        if (!back || back->GetNumSounds() != count)
            __builtin_trap();
        for (uint i = 0; i < count && i < 8; ++i) {
            const char* name = back->GetRef(i).GetShaderName().cstr();
            if (names[i] != (name ? name : ""))
                __builtin_trap();
        }
        back->Release();
    }
    return 0;
}
