// The controls' readers of outside bytes. The first byte chooses the
// reader: even bytes feed the rest to the player controller as a client's
// input message (call 6) from a peer bound to player (byte / 2) % 17, so
// that the player past the 16 slots comes up too. A refused message leaves
// every slot as it was; an accepted one leaves the slots' key axes alone
// and only finite axis values in [-1, 1].
#include <enet/enet.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ZeveDed/Control/PlayerController.h"
#include "core/qlr_logseam.h"
#include "net/qlr_packetserializeinputadapter.h"

namespace {

void Quiet(int, const char*, void*) {}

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
    static const bool quiet = (qlr::SetLogSeamSink(&Quiet, nullptr, nullptr), true);
    (void)quiet;
    if (size == 0)
        return 0;
    if ((data[0] & 1) == 0)
        FuzzInputMessage(data + 1, size - 1, (data[0] / 2u) % 17u);
    return 0;
}
