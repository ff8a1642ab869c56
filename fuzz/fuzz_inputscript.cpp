// Reads arbitrary bytes as an input script (timed keys, mouse buttons and
// pointer moves); a script that reads plays every event through the
// platform's scripted source to the end.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "ZeveDed/Core/ScriptedInput.h"
#include "plat_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ScriptedInput input;
    if (!input.Parse(std::string(reinterpret_cast<const char*>(data), size))) {
        if (input.GetError().rfind("line ", 0) != 0 || !input.GetEvents().empty())
            __builtin_trap();
        return 0;
    }
    float last = 0.0f;
    for (const ScriptedInput::KeyEvent& event : input.GetEvents()) {
        if (!std::isfinite(event.time) || event.time < last)
            __builtin_trap();
        last = event.time;
        switch (event.kind) {
        case ScriptedInput::Kind::Key:
            if (event.virtualKey < 1 || event.virtualKey > 254)
                __builtin_trap();
            break;
        case ScriptedInput::Kind::Button:
            if (event.button < 0 || event.button > 2)
                __builtin_trap();
            break;
        case ScriptedInput::Kind::Move:
            if (event.x < 0 || event.x > 32767 || event.y < 0 || event.y > 32767)
                __builtin_trap();
            break;
        }
    }
    // Each long frame plays everything due up to its first press.
    plat::ScriptedInputSource source;
    for (size_t frame = 0; frame <= input.GetEvents().size() + 1 && !input.IsFinished(); ++frame)
        input.Advance(frame == 0 ? 0.0f : 3.0e38f, source);
    if (!input.IsFinished())
        __builtin_trap();
    return 0;
}
