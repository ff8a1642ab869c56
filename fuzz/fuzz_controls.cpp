// Reads arbitrary bytes as the settings document through the controls
// module's settings change: the runtime table stays within its slots, the
// actions' lists hold valid keys once each, the numbers the controller
// takes stay within their ranges, and reading the document as the read
// wrote it back gives the same bindings.
//
// The same bytes go to the player controller as a client's input message
// (call 6) from a peer bound to player (size % 17), so that the player past
// the 16 slots comes up too. A refused message leaves every slot as it was;
// an accepted one leaves the slots' key axes alone and only finite axis
// values in [-1, 1].
#include <enet/enet.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ZeveDed/Control/CInputManager.h"
#include "ZeveDed/Control/PlayerController.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "files/qlr_xml.h"
#include "net/qlr_packetserializeinputadapter.h"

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

bool SameSlot(const InputRecordSets::Set& a, const InputRecordSets::Set& b)
{
    for (unsigned i = 0; i < 3; ++i)
        if (a.common.GetAxis(i) != b.common.GetAxis(i))
            return false;
    return a.common.GetButtons() == b.common.GetButtons() && a.analog.GetFirst() == b.analog.GetFirst() &&
           a.analog.GetSecond() == b.analog.GetSecond() && a.control.Get(2) == b.control.Get(2) &&
           a.control.Get(3) == b.control.Get(3);
}

void FuzzInputMessage(const uint8_t* data, size_t size, unsigned bound)
{
    static control::PlayerController* controller = [] {
        auto* made = new control::PlayerController();
        // Every slot holds a pressed key axis and some input to keep.
        for (unsigned slot = 0; slot < control::PlayerController::Slots; ++slot) {
            made->SelectSlot(slot);
            made->SetDirection(1, true, true);
            made->GetPlayerInputState().Accumulate(0, 0.5f);
            made->GetLookInput().AddFirst(0.25f);
        }
        made->SelectSlot(0);
        return made;
    }();
    InputRecordSets& records = controller->GetSlotRecords();
    InputRecordSets::Set before[InputRecordSets::Count];
    for (unsigned slot = 0; slot < InputRecordSets::Count; ++slot)
        before[slot] = *records.Get(slot);
    ENetPacket* packet = enet_packet_create(size ? data : nullptr, size, 0);
    if (!packet)
        return;
    qlr::PacketSerializeInputAdapter reader(packet, nullptr);
    const bool read = controller->ReceiveInput(reader, bound, "fuzz");
    enet_packet_destroy(packet);
    for (unsigned slot = 0; slot < InputRecordSets::Count; ++slot) {
        const InputRecordSets::Set& now = *records.Get(slot);
        for (unsigned i = 0; i < 4; ++i)
            if (std::memcmp(&now.common.GetKeyAxis(i), &before[slot].common.GetKeyAxis(i), sizeof(DigitalAxis)) != 0)
                __builtin_trap();
        if ((!read || slot != bound) && !SameSlot(now, before[slot]))
            __builtin_trap();
        for (unsigned i = 0; i < 3; ++i) {
            const float axis = now.common.GetAxis(i);
            if (!std::isfinite(axis) || axis < -1.0f || axis > 1.0f)
                __builtin_trap();
        }
    }
    // The next input starts from the same slots.
    for (unsigned slot = 0; slot < InputRecordSets::Count; ++slot)
        *records.Get(slot) = before[slot];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetLogSeamSink(Quiet, nullptr);
    FuzzSettings(data, size);
    FuzzInputMessage(data, size, static_cast<unsigned>(size % 17));
    return 0;
}
