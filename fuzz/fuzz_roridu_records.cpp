// Reads arbitrary bytes through the Roridu's readers. The first byte picks
// the reader: 0 a save whose "INST" objects become Roridus, each reading its
// whole record (unit, vehicle, ground vehicle and its own); 1 the Roridu's
// network update
// from the server. A refused record leaves the Roridu as it was made; one
// read whole has finite values, a camera mode of 0 to 2, a drive state of 0
// to 5 and an aim readiness in [0, 1]. An update from another peer is never
// taken; a refused one changes nothing; a taken one leaves the steering
// within its limit, the wheel angles within their byte range and the view
// angles in [0, 360).
//
// With QLR_WRITE_SEEDS=<folder> in the environment the program first writes
// its canonical inputs there (the seeds of tests/fuzz/roridu_records).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <enet/enet.h>

#include "ZeveDed/Entities/Interactive/Units/Roridu.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "fuzz_saved_object.h"
#include "fuzz_seeds.h"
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

bool Fresh(game::Roridu& r)
{
    return r.GetEngineLoad() == 0.0f && r.GetFlags() == game::Roridu::Amphibious && r.GetCameraMode() == 1 &&
           r.GetDriveState() == game::RoriduDriveState::Parked && r.GetAimReadiness() == 0.0f &&
           r.GetHooker() == nullptr && r.GetLinkedObject() == nullptr && r.GetViewHeading() == 0.0f;
}

void Check(game::Roridu& r, bool refused)
{
    if (refused) {
        if (!Fresh(r))
            __builtin_trap();
        return;
    }
    const int drive = int(r.GetDriveState());
    if (!Finite(r.GetEngineLoad()) || !Finite(r.GetEngineStopTimer()) || r.GetCameraMode() < 0 ||
        r.GetCameraMode() > 2 || drive < 0 || drive > 5 || !(r.GetAimReadiness() >= 0.0f) ||
        !(r.GetAimReadiness() <= 1.0f) || !Finite(r.GetViewHeading()) || !Finite(r.GetViewPitch()))
        __builtin_trap();
}

using Objects = fuzzsave::Owned<game::Roridu>;

using Reader = fuzzsave::RecordReader<game::Roridu, Check>;

void ReadSave(const uint8_t* data, size_t size)
{
    Objects objects;
    fuzzsave::LoadWhole<Reader>(data, size, objects);
}

void ReadUpdate(const uint8_t* data, size_t size)
{
    ENetPacket* packet = enet_packet_create(size ? data : nullptr, size, 0);
    if (!packet)
        return;
    {
        game::Roridu roridu(nullptr, nullptr);
        PacketSerializeInputAdapter other(packet, nullptr);
        if (game::Roridu::ReadRoriduUpdate(7, &roridu, other))
            __builtin_trap();
        PacketSerializeInputAdapter reader(packet, nullptr);
        if (!game::Roridu::ReadRoriduUpdate(NetHost::SERVER_PEER, &roridu, reader)) {
            if (roridu.GetSteering() != 0.0f || roridu.GetWheelAngle(0) != 0.0f || roridu.GetViewHeading() != 0.0f)
                __builtin_trap();
        } else {
            if (!(std::fabs(roridu.GetSteering()) <= game::Roridu::MaxSteering))
                __builtin_trap();
            for (unsigned i = 0; i < game::Roridu::WheelCount; ++i)
                if (!(std::fabs(roridu.GetWheelAngle(i)) <= 10.0f))
                    __builtin_trap();
            for (float angle : {roridu.GetViewHeading(), roridu.GetViewPitch()})
                if (!(angle >= 0.0f && angle < 360.0f))
                    __builtin_trap();
        }
    }
    enet_packet_destroy(packet);
}

// The canonical inputs: a Roridu's record and its server update.
std::vector<std::vector<uint8_t>> CanonicalInputs()
{
    std::vector<std::vector<uint8_t>> inputs;
    {
        auto* roridu = new game::Roridu(nullptr, nullptr);
        roridu->SetViewHeading(30.0f);
        roridu->SetLanded(true);
        roridu->SetEngineLoad(0.5f);
        inputs.push_back(fuzzsave::WithMode(0, fuzzsave::SaveWhole(kSave, [roridu](SerializeOutputAdapter& out) {
                                      out.BeginObject(Entity::INSTANCE_TAG, "Roridu", static_cast<Instance*>(roridu));
                                      roridu->Serialize(out);
                                      out.EndObject();
                                  })));
        delete roridu;
    }
    {
        ENetPacket* packet = enet_packet_create(nullptr, 128, 0);
        PacketSerializeOutputAdapter writer(packet, nullptr);
        game::Roridu roridu(nullptr, nullptr);
        roridu.SetViewHeading(45.0f);
        roridu.WriteRoriduUpdate(writer);
        inputs.push_back(fuzzsave::WithMode(1, std::vector<uint8_t>(packet->data, packet->data + writer.GetLength())));
        enet_packet_destroy(packet);
    }
    return inputs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsave::UseRecordContext({"Roridu"});
    static const bool seeded = (fuzz_seeds::WriteSeeds(CanonicalInputs()), true);
    (void)seeded;
    if (size < 1)
        return 0;
    if ((data[0] & 1) == 0)
        ReadSave(data + 1, size - 1);
    else
        ReadUpdate(data + 1, size - 1);
    return 0;
}
