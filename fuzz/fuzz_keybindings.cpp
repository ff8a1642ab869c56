// Reads arbitrary bytes as the settings document and runs the options
// menu's snapshot read and the controls module's key-binding read over it:
// every value stays within what its field may hold, a garbled number reads
// as its default, and the bindings stay within the lists' capacity with a
// key for each.
#include <cstddef>
#include <cstdint>

#include "ZeveDed/Control/CInputManager.h"
#include "ZeveDed/FrontEnd/UIOptionsPanel.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "files/qlr_xml.h"

using namespace qlr;

namespace {
void Quiet(int, const char*, void*) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetLogSeamSink(Quiet, nullptr);
    CBufferInputStream input(data, static_cast<int>(size));
    TiXmlDocument doc;
    doc.LoadFile(input);
    const TiXmlElement* root = doc.RootElement();
    if (!root)
        return 0;
    OptionsSnapshot snapshot;
    ReadOptionsSnapshot([root](const char* name) { return root->FirstChildElement(name); }, snapshot);
    for (int field : {OptionsSnapshot::Autoaim, OptionsSnapshot::Invert, OptionsSnapshot::Aircraft})
        if (snapshot[field] != 0 && snapshot[field] != 1)
            __builtin_trap();
    // "grasslod" 3 reaches at most level 6 through "grassdist".
    const TiXmlElement* render = root->FirstChildElement("render");
    const char* lod = render ? render->Attribute("grasslod", static_cast<const char*>(nullptr)).cstr() : nullptr;
    const int grass = snapshot[OptionsSnapshot::GrassLevel];
    if (lod && lod[0] == '3' && !lod[1] && (grass < 3 || grass > 6))
        __builtin_trap();
    if (!lod && grass != 0)
        __builtin_trap();
    const char* geometric =
        render ? render->Attribute("geometricdetail", static_cast<const char*>(nullptr)).cstr() : nullptr;
    if (!geometric && snapshot[OptionsSnapshot::GeometricDetail] != 2)
        __builtin_trap();
    // A second read of the same document gives the same snapshot.
    OptionsSnapshot again;
    ReadOptionsSnapshot([root](const char* name) { return root->FirstChildElement(name); }, again);
    if (!(again == snapshot))
        __builtin_trap();

    control::CInputManager controls;
    controls.ReadSettings(root->FirstChildElement("controls"));
    size_t bindings = 0;
    for (const InputAction& action : controls.GetActions()) {
        for (const KeyBinding& key : action.bindings) {
            if (!key.code || key.name.empty() || controls.FindKey(key.code).name != key.name)
                __builtin_trap();
        }
        bindings += action.bindings.size();
    }
    // The menus' lists are the keyboard part of the actions' default lists,
    // which hold each binding once; the runtime table stays within its slots.
    size_t held = 0;
    for (const control::InputAction* action : controls.GetActionList())
        held += action->defaults.size();
    if (bindings > held || controls.GetControls().GetBindings().Count() > BindingTable::Capacity)
        __builtin_trap();
    return 0;
}
