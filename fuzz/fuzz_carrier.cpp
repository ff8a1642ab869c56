// Reads arbitrary bytes through the carrier's readers. The first byte
// picks the reader: 0 a save whose "INST" objects become carriers, each
// reading its whole block; 1 a carrier's network update. A block that was
// refused leaves the carrier as a new one is; one read whole holds at most
// four drones, finite values and mount factors within 0..1, and saves to
// bytes that read back, whose save reads back and saves once more
// unchanged. An update from another peer than the host is never taken;
// one that is taken leaves view angles within [0, 360), and one that is
// dropped changes neither.
//
// With QLR_WRITE_SEEDS=<folder> in the environment the program first writes
// its canonical inputs there (the seeds of tests/fuzz/carrier).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <enet/enet.h>

#include "ZeveDed/Entities/Interactive/Units/Naval/Carrier.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/CarrierGameServices.h"
#include "support/recording_carrier_game_services.h"
#include "core/qlr_serialize.h"
#include "fuzz_saved_object.h"
#include "fuzz_seeds.h"
#include "net/qlr_nethost.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"

using namespace qlr;

namespace {

const uint kSave = MakeTypeCode('S', 'A', 'V', 'E');

bool Finite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Fresh(const game::Carrier& c)
{
    return c.GetViewState() == game::Carrier::ViewExternal && c.GetDroneFormation() == 1 &&
           c.GetDefenceDroneCount() == 0 && c.GetPendingDeploys().empty() && !c.IsRemoved() && !c.IsBusy() &&
           !c.AreDronesLaunched() && c.GetReservedVector() == Vector3(0.0f, 0.0f, 0.0f) &&
           c.GetEngineLevel() == 0.0f;
}

void Check(game::Carrier& c, bool refused)
{
    if (refused) {
        if (!Fresh(c))
            __builtin_trap();
        return;
    }
    if (c.GetViewState() < 0 || c.GetViewState() > game::Carrier::ViewExternal ||
        c.GetDefenceDroneCount() > game::Carrier::MaxDefenceDrones)
        __builtin_trap();
    for (unsigned mount = 0; mount < game::Carrier::MountCount; ++mount)
        if (!(c.GetZoneFactor(mount) >= 0.0f && c.GetZoneFactor(mount) <= 1.0f))
            __builtin_trap();
    for (float v : c.GetReservedFloats())
        if (!std::isfinite(v))
            __builtin_trap();
    if (!Finite(c.GetReservedVector()) || !Finite(c.GetContactPoint()) || !std::isfinite(c.GetMeasuredSpeed()) ||
        !std::isfinite(c.GetDepthBelow()) || !std::isfinite(c.GetClearanceAhead()) ||
        !std::isfinite(c.GetCollisionDamage()) || !std::isfinite(c.GetEngineLevel()))
        __builtin_trap();
}

using Objects = fuzzsave::Owned<game::Carrier>;
using Reader = fuzzsave::RecordReader<game::Carrier, Check>;

std::vector<uint8_t> SaveOf(game::Carrier& carrier)
{
    return fuzzsave::SaveWhole(kSave, [&](SerializeOutputAdapter& out) {
        out.BeginObject(Entity::INSTANCE_TAG, "Carrier", static_cast<Instance*>(&carrier));
        carrier.Serialize(out);
        out.EndObject();
    });
}

// The carrier a save read whole (the last of its objects: a block's drones
// come before it), saved again.
std::vector<uint8_t> ReadAndSave(const uint8_t* data, size_t size, bool& read)
{
    Objects objects;
    read = fuzzsave::LoadWhole<Reader>(data, size, objects) && !objects.made.empty();
    return read ? SaveOf(*objects.made.back()) : std::vector<uint8_t>();
}

void ReadSave(const uint8_t* data, size_t size)
{
    bool read = false;
    const std::vector<uint8_t> first = ReadAndSave(data, size, read);
    if (!read || first.empty())
        return;
    // The drones a block names are objects of the save it came from, not
    // of the one carrier's save: they read back as none there, so the
    // second save is the one that must stay.
    const std::vector<uint8_t> second = ReadAndSave(first.data(), first.size(), read);
    if (!read || second.empty())
        __builtin_trap();
    const std::vector<uint8_t> third = ReadAndSave(second.data(), second.size(), read);
    if (!read)
        __builtin_trap();
    fuzzsave::TrapUnlessSame(second, third);
}

void ReadUpdate(const uint8_t* data, size_t size)
{
    ENetPacket* packet = enet_packet_create(size ? data : nullptr, size, 0);
    if (!packet)
        return;
    {
        game::Carrier carrier(nullptr, nullptr);
        carrier.SetViewHeading(7.0f);
        carrier.SetViewPitch(8.0f);
        PacketSerializeInputAdapter other(packet, nullptr);
        if (carrier.OnMessage(NetHost::SERVER_PEER + 1, 0, &other) || carrier.GetDroppedUpdates() != 1 ||
            carrier.GetViewHeading() != 7.0f)
            __builtin_trap();
        PacketSerializeInputAdapter reader(packet, nullptr);
        const bool taken = carrier.OnMessage(NetHost::SERVER_PEER, 0, &reader);
        const float heading = carrier.GetViewHeading();
        const float pitch = carrier.GetViewPitch();
        if (!(heading >= 0.0f && heading < 360.0f) || !(pitch >= 0.0f && pitch < 360.0f))
            __builtin_trap();
        if (!taken && carrier.GetDroppedUpdates() == 2 && (heading != 7.0f || pitch != 8.0f))
            __builtin_trap();
    }
    enet_packet_destroy(packet);
}

// The canonical inputs: a new carrier's block, one with three drones (each
// an object of the save, before the carrier) and a deploy order of slot 6,
// and an update.
std::vector<std::vector<uint8_t>> CanonicalInputs()
{
    std::vector<std::vector<uint8_t>> inputs;
    {
        game::Carrier carrier(nullptr, nullptr);
        inputs.push_back(fuzzsave::WithMode(0, SaveOf(carrier)));
    }
    {
        game::Carrier carrier(nullptr, nullptr);
        game::Carrier drones[3] = {{nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}};
        for (game::Carrier& drone : drones)
            carrier.AdoptDefenceDrone(&drone);
        carrier.AssemblyDeploy(6);
        carrier.SetEngineLevel(0.5f);
        inputs.push_back(fuzzsave::WithMode(0, fuzzsave::SaveWhole(kSave, [&](SerializeOutputAdapter& out) {
            for (game::Carrier& drone : drones) {
                out.BeginObject(Entity::INSTANCE_TAG, "Carrier", static_cast<Instance*>(&drone));
                drone.Serialize(out);
                out.EndObject();
            }
            out.BeginObject(Entity::INSTANCE_TAG, "Carrier", static_cast<Instance*>(&carrier));
            carrier.Serialize(out);
            out.EndObject();
        })));
    }
    ENetPacket* packet = enet_packet_create(nullptr, 128, 0);
    PacketSerializeOutputAdapter writer(packet, nullptr);
    game::Carrier sender(nullptr, nullptr);
    sender.SetViewHeading(30.0f);
    sender.SetViewPitch(350.0f);
    sender.OnUpdate(0, &writer);
    inputs.push_back(fuzzsave::WithMode(1, std::vector<uint8_t>(packet->data, packet->data + writer.GetLength())));
    enet_packet_destroy(packet);
    return inputs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsave::UseRecordContext({"Carrier"});
    // The game's services of one input: what a load notes goes with it.
    testsupport::RecordingCarrierGameServices services;
    game::CarrierGameServices::Install(&services);
    static const bool seeded = (fuzz_seeds::WriteSeeds(CanonicalInputs()), true);
    (void)seeded;
    if (size >= 1) {
        if (data[0] & 1)
            ReadUpdate(data + 1, size - 1);
        else
            ReadSave(data + 1, size - 1);
    }
    game::CarrierGameServices::Install(nullptr);
    return 0;
}
