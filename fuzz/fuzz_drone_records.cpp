// Reads arbitrary bytes through the drone's reader: a save whose "INST"
// objects become drones, each reading its whole record (the aircraft's
// record, then the drone's own fields). A record that is refused leaves the
// drone as a new one is; one that is read gives finite values, a rotor
// phase and commands within -1..1.
//
// With QLR_WRITE_SEEDS=<folder> in the environment the program first writes
// its canonical inputs there (the seeds of tests/fuzz/drone_records).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_saved_object.h"
#include "fuzz_seeds.h"
#include "ZeveDed/Entities/Interactive/Units/Drone.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_baseworld.h"

using namespace qlr;

namespace {

const uint kSave = MakeTypeCode('S', 'A', 'V', 'E');

bool Finite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool InUnitRange(float v)
{
    return v >= -1.0f && v <= 1.0f;
}

void CheckDrone(game::Drone& drone, bool refused)
{
    if (refused) {
        if (!drone.IsActive() || drone.GetRotorPhase() != 0.0f || drone.GetThrottle() != 0.0f ||
            drone.GetThrottleTarget() != 0.0f || drone.GetStrafe() != 0.0f || drone.GetEngineLoad() != 0.0f ||
            drone.GetStepAngles() != Vector3(0.0f, 0.0f, 0.0f))
            __builtin_trap();
        return;
    }
    if (!InUnitRange(drone.GetRotorPhase()) || !InUnitRange(drone.GetThrottle()) ||
        !InUnitRange(drone.GetThrottleTarget()) || !InUnitRange(drone.GetStrafe()) ||
        !std::isfinite(drone.GetEngineLoad()) || !Finite(drone.GetStepAngles()))
        __builtin_trap();
}

using Objects = fuzzsave::Owned<game::Drone>;

using Reader = fuzzsave::RecordReader<game::Drone, CheckDrone>;

// The canonical input: a new drone's record and one that flew a little.
std::vector<std::vector<uint8_t>> CanonicalInputs()
{
    std::vector<std::vector<uint8_t>> inputs;
    for (float load : {0.0f, 0.5f})
        inputs.push_back(fuzzsave::WithMode(0, fuzzsave::SaveWhole(kSave, [load](SerializeOutputAdapter& out) {
            game::Drone drone(nullptr, nullptr);
            drone.SetEngineLoad(load);
            out.BeginObject(Entity::INSTANCE_TAG, "Drone", static_cast<Instance*>(&drone));
            drone.Serialize(out);
            out.EndObject();
        })));
    return inputs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsave::UseRecordContext({"Drone"});
    static const bool seeded = (fuzz_seeds::WriteSeeds(CanonicalInputs()), true);
    (void)seeded;
    if (size < 1)
        return 0;
    // The first byte picks the reader; the drone's record is the only one.
    Objects objects;
    fuzzsave::LoadWhole<Reader>(data + 1, size - 1, objects);
    return 0;
}
