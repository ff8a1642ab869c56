// Reads arbitrary bytes as the settings document through the controls
// module's settings change: the runtime table stays within its slots, the
// actions' lists hold valid keys once each, the numbers the controller
// takes stay within their ranges, and reading the document as the read
// wrote it back gives the same bindings.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ZeveDed/Control/CInputManager.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "files/qlr_xml.h"

using namespace qlr;

namespace {

void Quiet(int, const char*, void*) {}

bool Within(float value, float low, float high)
{
    return value >= low && value <= high;
}

std::vector<std::int64_t> TableOf(const control::CInputManager& controls)
{
    std::vector<std::int64_t> out;
    const BindingTable& table = controls.GetControls().GetBindings();
    for (unsigned i = 0; i < table.Count(); ++i)
        out.push_back((static_cast<std::int64_t>(table[i].action) << 40) ^
                      (static_cast<std::int64_t>(static_cast<std::uint32_t>(table[i].code)) << 8) ^ table[i].mask);
    return out;
}

void FuzzSettings(const uint8_t* data, size_t size)
{
    CBufferInputStream input(data, static_cast<int>(size));
    TiXmlDocument doc;
    doc.LoadFile(input);
    TiXmlElement* root = doc.RootElement();
    if (!root)
        return;
    control::CInputManager controls;
    controls.OnChangeSettings(root);
    if (controls.GetControls().GetBindings().Count() > BindingTable::Capacity)
        __builtin_trap();
    for (const control::InputAction* action : controls.GetActionList())
        for (const std::vector<control::InputBinding>* list : {&action->defaults, &action->primary, &action->secondary})
            for (size_t i = 0; i < list->size(); ++i) {
                if (!(*list)[i].IsValid())
                    __builtin_trap();
                for (size_t j = 0; j < i; ++j)
                    if ((*list)[j] == (*list)[i])
                        __builtin_trap();
            }
    const control::ControlBindings& set = controls.GetControls();
    if (!Within(set.GetAutoAim(), 0.0f, 1.0f) || !Within(set.GetPadHorizontalSensitivity(), 0.0499f, 2.0001f) ||
        !Within(set.GetPadVerticalSensitivity(), 0.0499f, 2.0001f) || !Within(set.GetPadMapSensitivity(), 0.00009f, 1.0f) ||
        !Within(set.GetAircraftSensitivity(), 31.99f, 320.01f))
        __builtin_trap();
    // The written-back document reads to the same table.
    const std::vector<std::int64_t> first = TableOf(controls);
    controls.OnChangeSettings(root);
    if (TableOf(controls) != first)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetLogSeamSink(Quiet, nullptr);
    FuzzSettings(data, size);
    return 0;
}
