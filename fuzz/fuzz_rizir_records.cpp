// Reads arbitrary bytes through the Rizir's readers. The first byte picks
// the reader: 0 a save whose "INST" objects become Rizirs, each reading its
// whole record; 1 a save whose "INST" objects are Rizirs whose cargo hooks
// read their records; 2 a Rizir's network update; 3 a save of Rizirs whose
// effect state (gust timer, camera mode and view blends, engine values,
// flames and dust) then drives their effects for a few frames: the engine
// load and the gear stay finite and in range, the camera mode chosen is 0
// or 1, and a deleted Rizir leaves no effect alive behind it. A Rizir
// record that is refused leaves the Rizir's own values as they were, one
// that is read gives finite values in their ranges and no cargo candidate;
// a hook record that is refused changes nothing, one that is read holds a
// finite saved mass of 0 or more; an update from a client peer is never
// taken, and one from the server that is taken leaves finite engine values.
//
// With QLR_WRITE_SEEDS=<folder> in the environment the program first writes
// its canonical inputs there (the seeds of tests/fuzz/rizir_records).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <enet/enet.h>

#include "fuzz_saved_object.h"
#include "fuzz_seeds.h"
#include "ZeveDed/Entities/Interactive/Units/Rizir.h"
#include "ZeveDed/Entities/StandIns/StandInRizirEffectServices.h"
#include "net/qlr_nethost.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_baseworld.h"

using namespace qlr;

namespace {

const uint kSave = MakeTypeCode('S', 'A', 'V', 'E');

bool Finite(float v)
{
    return std::isfinite(v);
}

bool Finite(const Vector3& v)
{
    return Finite(v.x) && Finite(v.y) && Finite(v.z);
}

// The Rizir's own values as a new Rizir has them (the rest point follows a
// model that the entity's part of a record applies).
bool Fresh(game::Rizir& rizir)
{
    return rizir.GetThrottle() == 0.0f && rizir.GetThrustFactor() == 1.0f && !rizir.IsLanded() &&
           rizir.IsCargoAttached() && rizir.GetHoverPhase() == 0.0f && rizir.GetCargoAreaTimer() == 0.0f;
}

void CheckRizir(game::Rizir& rizir, bool refused)
{
    if (refused) {
        if (!Fresh(rizir))
            __builtin_trap();
        return;
    }
    if (!(rizir.GetThrottle() >= -1.0f && rizir.GetThrottle() <= 1.0f) || !Finite(rizir.GetThrustFactor()) ||
        !Finite(rizir.GetRestPoint()) || !Finite(rizir.GetHoverPhase()) || !Finite(rizir.GetEngineLoad()) ||
        !Finite(rizir.GetCargoAreaTimer()) || rizir.GetCargoCandidate() != nullptr)
        __builtin_trap();
    for (int i = 6; i <= 10; ++i)
        if (!Finite(rizir.GetAnimValue(i)))
            __builtin_trap();
}

using Objects = fuzzsave::Owned<game::Rizir>;

game::StandInRizirEffectServices& Effects()
{
    return static_cast<game::StandInRizirEffectServices&>(game::RizirEffectServices::Get());
}

// A few frames of the effects from the state the record left; its deletion
// takes every effect of its own (a model read with the record may have made
// its flames already) and leaves the others' alone.
void DriveEffects(game::Rizir& rizir)
{
    std::size_t own = 0;
    for (int i = 0; i < 3; ++i)
        own += (rizir.GetFlame(i) != 0) + (rizir.GetHeatHaze(i) != 0);
    const std::size_t others = Effects().LiveEffects() - own;
    rizir.CreateFlames();
    for (int frame = 0; frame < 4; ++frame) {
        rizir.UpdateEngineVisuals();
        rizir.UpdateGear();
        rizir.UpdateGroundEffect(1.0f);
        if (rizir.IsDustActive())
            rizir.UpdateDustEffect();
        rizir.SelectView(0.1f);
        rizir.RefreshCameraMode();
        rizir.SetBayPose(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f), 0.0f, rizir.GetGearPosition(), 3.0f,
                         frame % 2 == 0, false);
        if (!Finite(rizir.GetEngineLoad()) || !(rizir.GetGearPosition() >= 0.0f && rizir.GetGearPosition() <= 1.0f) ||
            rizir.GetCameraMode() > 1 || !Finite(rizir.GetLockWarning()))
            __builtin_trap();
    }
    rizir.OnDelete();
    if (Effects().LiveEffects() != others || rizir.GetDownwash().GetWorld() != nullptr)
        __builtin_trap();
}

// A record that reads whole drives the Rizir's effects for a few frames.
void CheckAndDrive(game::Rizir& rizir, bool refused)
{
    CheckRizir(rizir, refused);
    if (!refused)
        DriveEffects(rizir);
}

using Reader = fuzzsave::RecordReader<game::Rizir, CheckRizir>;
using DrivingReader = fuzzsave::RecordReader<game::Rizir, CheckAndDrive>;

// Reads only the cargo hook's part of each Rizir's record.
class HookReader : public Reader {
public:
    using Reader::Reader;
    void RestoreObject(void* object, uint, const char*) override
    {
        if (!object)
            return;
        game::CargoHook& hook = static_cast<game::Rizir*>(static_cast<Instance*>(object))->GetCargoHook();
        game::CargoHook::Saved saved;
        const bool taken = game::CargoHook::Read(*this, saved);
        if (taken)
            hook.Take(saved);
        const float mass = hook.GetSavedMass();
        if ((!taken && mass != 0.0f) || !Finite(mass) || mass < 0.0f || hook.GetGrabTarget())
            __builtin_trap();
    }
};

template <class R>
void ReadRecord(const uint8_t* data, size_t size)
{
    Objects objects;
    fuzzsave::LoadWhole<R>(data, size, objects);
}

void ReadUpdate(const uint8_t* data, size_t size)
{
    ENetPacket* packet = enet_packet_create(size ? data : nullptr, size, 0);
    if (!packet)
        return;
    {
        game::Rizir rizir(nullptr, nullptr);
        PacketSerializeInputAdapter other(packet, nullptr);
        if (game::Rizir::ReadNetworkUpdate(7, &rizir, other) || rizir.GetEngineLoad() != 0.0f)
            __builtin_trap();
        PacketSerializeInputAdapter reader(packet, nullptr);
        if (!game::Rizir::ReadNetworkUpdate(NetHost::SERVER_PEER, &rizir, reader)) {
            if (rizir.GetEngineLoad() != 0.0f || rizir.GetAnimValue(4) != 0.0f || rizir.GetAnimValue(5) != 0.0f)
                __builtin_trap();
        } else if (!Finite(rizir.GetEngineLoad()) || !Finite(rizir.GetAnimValue(4)) ||
                   !Finite(rizir.GetAnimValue(5)) || !Finite(rizir.GetOrigin())) {
            __builtin_trap();
        }
    }
    enet_packet_destroy(packet);
}

// The canonical inputs: a Rizir's record, its hook's record and an update.
std::vector<std::vector<uint8_t>> CanonicalInputs()
{
    std::vector<std::vector<uint8_t>> inputs;
    const std::vector<uint8_t> record = fuzzsave::SaveWhole(kSave, [](SerializeOutputAdapter& out) {
        game::Rizir rizir(nullptr, nullptr);
        rizir.SetThrottle(0.5f);
        rizir.SetRestPoint(Vector3(10.0f, 20.0f, 800.0f));
        rizir.SetEngineLoad(0.25f);
        out.BeginObject(Entity::INSTANCE_TAG, "Rizir", static_cast<Instance*>(&rizir));
        rizir.Serialize(out);
        out.EndObject();
    });
    inputs.push_back(fuzzsave::WithMode(0, record));
    inputs.push_back(fuzzsave::WithMode(1, fuzzsave::SaveWhole(kSave, [](SerializeOutputAdapter& out) {
        game::Rizir rizir(nullptr, nullptr);
        out.BeginObject(Entity::INSTANCE_TAG, "Rizir", static_cast<Instance*>(&rizir));
        rizir.GetCargoHook().Write(out);
        out.EndObject();
    })));
    {
        ENetPacket* packet = enet_packet_create(nullptr, 96, 0);
        PacketSerializeOutputAdapter writer(packet, nullptr);
        game::Rizir rizir(nullptr, nullptr);
        rizir.SetOrigin(Vector3(10.0f, 20.0f, 30.0f));
        rizir.SetEngineLoad(0.5f);
        rizir.WriteNetworkUpdate(writer);
        inputs.push_back(fuzzsave::WithMode(2, std::vector<uint8_t>(packet->data, packet->data + writer.GetLength())));
        enet_packet_destroy(packet);
    }
    // The Rizir's record again, its effect state driving its effects.
    inputs.push_back(fuzzsave::WithMode(3, record));
    return inputs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsave::UseRecordContext({"Rizir"});
    static const bool seeded = (fuzz_seeds::WriteSeeds(CanonicalInputs()), true);
    (void)seeded;
    if (size < 1)
        return 0;
    Effects().log.clear();
    switch (data[0] % 4) {
    case 0:
        ReadRecord<Reader>(data + 1, size - 1);
        break;
    case 1:
        ReadRecord<HookReader>(data + 1, size - 1);
        break;
    case 2:
        ReadUpdate(data + 1, size - 1);
        break;
    default:
        ReadRecord<DrivingReader>(data + 1, size - 1);
        break;
    }
    return 0;
}
