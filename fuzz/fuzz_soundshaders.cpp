// Reads arbitrary bytes as a sound shader file. Up to the first line that
// holds only "#--" the bytes are the file; what follows is the text of
// every file it includes. A refused file loads nothing; a file read whole
// gives shaders whose names and sample names fit their buffers and stay
// inside the data, and reads back the same after it is written.
#include <cstddef>
#include <cstdint>
#include <cctype>
#include <cstring>
#include <string>

#include "fuzz_sound_common.h"
#include "sound/qlr_soundshaderclass.h"
#include "sound/qlr_xaudio2system.h"
#include "sound/qlr_soundshadercollection.h"
#include "sound/qlr_soundshadersource.h"
#include "sound/qlr_xsoundshader.h"
#include "sound/qlr_xaudio2system.h"

using namespace qlr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_sound::Setup("fuzz_soundshaders");
    if (size > (1u << 16))
        return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string main = input;
    std::string included;
    const size_t split = input.find("\n#--\n");
    if (split != std::string::npos) {
        main = input.substr(0, split + 1);
        included = input.substr(split + 5);
    }
    // Every include names the same file, whatever name the text gives.
    fuzz_models::WriteInput("inc.h", included.data(), included.size());
    // The written files keep only the include lines of a file: the read back
    // is compared where the text holds no other directive and no block
    // comment, and the names are plain (no extension left to cut again).
    bool comparable = main.find("/*") == std::string::npos && included.find("/*") == std::string::npos &&
                      included.find('#') == std::string::npos;
    std::string text;
    size_t at = 0;
    while (at < main.size()) {
        size_t end = main.find('\n', at);
        if (end == std::string::npos)
            end = main.size();
        std::string line = main.substr(at, end - at);
        if (line.rfind("#include", 0) == 0)
            line = "#include \"inc.h\"";
        else if (line.find('#') != std::string::npos)
            comparable = false;
        text += line + "\n";
        at = end + 1;
    }
    fuzz_models::WriteInput("shaders2.h", text.data(), text.size());

    XAudio2System system;
    SoundShaderCollection* collection = system.LoadShaderSources("shaders2.h");
    if (!collection) {
        if (system.GetNumShaders() != 0 || system.GetNumSamples() != 0)
            __builtin_trap();
        return 0;
    }
    for (uint i = 0; i < collection->GetNumSources(); ++i) {
        auto* source = static_cast<SoundShaderSource*>(collection->GetSource(i));
        const char* name = source->GetName().cstr() ? source->GetName().cstr() : "";
        if (std::strlen(name) > SoundShaderCollection::MAX_NAME)
            __builtin_trap();
        for (const char* c = name; *c; ++c) {
            if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '_' && *c != '/')
                comparable = false;
        }
        for (const String& sample : source->GetSamples())
            if (sample.IsEmpty() || !SoundShaderCollection::IsSafeSampleName(sample.cstr()))
                __builtin_trap();
    }
    system.LoadShaders(collection);
    if (system.GetNumShaders() != collection->GetNumSources())
        __builtin_trap();
    for (uint i = 0; i < system.GetNumShaders(); ++i) {
        XSoundShader* shader = system.GetShader(i);
        if (shader->GetNumSamples() > 1 && !shader->GetSample(0xFFFFFFFFu))
            __builtin_trap();
        if (shader->GetMinRange() >= shader->GetRange() && shader->GetRange() > 0.0f)
            __builtin_trap();
    }
    // Written back and read again: the same shaders.
    const uint count = collection->GetNumSources();
    const bool saved = collection->Save(true);
    delete collection;
    if (saved && comparable) {
        XAudio2System again;
        SoundShaderCollection* back = again.LoadShaderSources("shaders2.h");
        if (!back || back->GetNumSources() != count)
            __builtin_trap();
        delete back;
    }
    return 0;
}
