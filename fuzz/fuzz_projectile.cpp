// Reads arbitrary bytes through the projectile's readers. The first byte
// picks the reader: 0 a save whose "INST" objects become projectiles, each
// reading its block; 1 an update message and 2 a creation message read by a
// client's copy, and both read by a server (which takes neither); 6 a save
// whose objects become rockets, each reading the projectile's block and the
// rocket's after it. A block
// that is refused leaves its projectile as it was (no row, kind, owner,
// weapon, flags or launch record); a block read whole leaves no target and
// a launch record of finite values. A rocket's block that is refused leaves
// the rocket's own state as it was made; one read whole leaves no value
// that is not a number and an arc phase of 0 to 5. A message changes nothing of the
// projectile: every refusal is counted once, and a message taken leaves its
// reader at the packet's end or at what may follow it. Modes 3 to 5 do the
// same for decoys: a save whose objects are decoys (the projectile's block,
// then the decoy's), and a decoy's update and creation messages; a decoy
// block that is refused leaves the decoy's own state as it was, one read
// whole leaves finite values.
//
// With QLR_WRITE_SEEDS=<folder> in the environment the program first writes
// its canonical inputs there (the seeds of tests/fuzz/projectile).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <enet/enet.h>

#include "fuzz_saved_object.h"
#include "fuzz_seeds.h"
#include "ZeveDed/Entities/Projectiles/Projectile.h"
#include "ZeveDed/Core/Helpers.h"
#include "ZeveDed/Entities/Projectiles/ProjectileDecoy.h"
#include "ZeveDed/Entities/Projectiles/ProjectileRocket.h"
#include "ZeveDed/Impacts/ProjectileImpactInfo.h"
#include "ZeveDed/Multiplayer/CVHNetClient.h"
#include "ZeveDed/Multiplayer/CVHNetServer.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "net/qlr_nethost.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"
#include "script/qlr_scriptcontext.h"

using namespace qlr;

namespace {

const uint kSave = MakeTypeCode('S', 'A', 'V', 'E');

bool Finite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Untouched(const game::Projectile& p)
{
    const game::LaunchRecord& l = p.GetLaunchData();
    const Vector3 zero(0.0f, 0.0f, 0.0f);
    return !p.GetInfo() && p.GetKind() == 0 && !p.GetOwner() && !p.GetWeapon() && p.GetFlags() == 0 &&
           l.Origin == zero && l.EndPoint == zero && l.Direction == zero && l.Extra == zero && l.DamageValue == 0.0f;
}

// A projectile the save made: a live instance until the input is done.
class SavedProjectile : public game::Projectile {
public:
    SavedProjectile(const Class* cls, const EntitySource* source) : Projectile(cls, source)
    {
        ScriptContext::RegisterInstance(this);
    }
    ~SavedProjectile() override { ScriptContext::UnregisterInstance(this); }
};

void CheckBlock(SavedProjectile& projectile, bool refused)
{
    if (refused) {
        if (!Untouched(projectile))
            __builtin_trap();
        return;
    }
    const game::LaunchRecord& l = projectile.GetLaunchData();
    if (projectile.GetTarget() || !Finite(l.Origin) || !Finite(l.EndPoint) || !Finite(l.Direction) ||
        !Finite(l.Extra) || !std::isfinite(l.DamageValue))
        __builtin_trap();
}

void ReadSave(const uint8_t* data, size_t size)
{
    fuzzsave::Owned<SavedProjectile> made;
    fuzzsave::LoadWhole<fuzzsave::RecordReader<SavedProjectile, CheckBlock>>(data, size, made);
}

// A rocket the save made: a live instance until the input is done.
class SavedRocket : public game::ProjectileRocket {
public:
    SavedRocket(const Class* cls, const EntitySource* source) : ProjectileRocket(cls, source)
    {
        ScriptContext::RegisterInstance(this);
    }
    ~SavedRocket() override { ScriptContext::UnregisterInstance(this); }
};

bool FiniteMatrix(const Matrix43& m)
{
    return Finite(m.m[0]) && Finite(m.m[1]) && Finite(m.m[2]) && Finite(m.m[3]);
}

void CheckRocket(SavedRocket& rocket, bool refused)
{
    const Vector3 zero(0.0f, 0.0f, 0.0f);
    if (refused) {
        if (rocket.GetRocketFlags() != game::ProjectileRocket::NOTIFY_ENABLED || rocket.GetArcPhase() != 0 ||
            rocket.GetAge() != 0.0f || rocket.GetPlayer() || rocket.GetWake() || rocket.GetPhysics() ||
            !(rocket.GetLaunchMatrix() == Matrix43(true)) || !(rocket.GetExtra() == zero))
            __builtin_trap();
        return;
    }
    if (rocket.GetTarget() || rocket.GetArcPhase() < 0 || rocket.GetArcPhase() > 5 ||
        !FiniteMatrix(rocket.GetLaunchMatrix()) || !Finite(rocket.GetExtra()) || !Finite(rocket.GetTargetOffset()) ||
        !Finite(rocket.GetRepairZonePoint()) || !Finite(rocket.GetHorizontalVelocity()) ||
        std::isnan(rocket.GetAge()) || std::isnan(rocket.GetLifetime()) || std::isnan(rocket.GetPathLength()) ||
        std::isnan(rocket.GetSeaLevel()))
        __builtin_trap();
}

void ReadRocketSave(const uint8_t* data, size_t size)
{
    fuzzsave::Owned<SavedRocket> made;
    fuzzsave::LoadWhole<fuzzsave::RecordReader<SavedRocket, CheckRocket>>(data, size, made);
}

// The save of a rocket of the kind flown for some frames without a world:
// its owner first, then the rocket.
std::vector<uint8_t> RocketSeed(int kind, float speed, const Vector3& origin, int frames)
{
    ProjectileImpactInfo info;
    info.kind = kind;
    info.speed = speed;
    info.homing = 0.5f;
    info.timeLimit = 30.0f;
    SavedRocket owner(nullptr, nullptr);
    SavedRocket rocket(nullptr, nullptr);
    rocket.SetOwner(&owner);
    game::LaunchRecord launch;
    launch.Origin = origin;
    launch.EndPoint = origin + Vector3(4000.0f, 300.0f, 0.0f);
    launch.Direction = Vector3(0.0f, 0.0f, -1.0f);
    launch.Extra = Vector3(12.0f, 0.0f, 0.0f);
    launch.DamageValue = 1.0f;
    rocket.Launch(launch, &info);
    // The target offset's two draws, the same in every run.
    SetRandomSeed(7);
    rocket.OnLaunched();
    for (int i = 0; i < frames; ++i)
        rocket.Step(1.0f / 60.0f);
    return fuzzsave::SaveWhole(kSave, [&](SerializeOutputAdapter& out) {
        out.BeginObject(Entity::INSTANCE_TAG, "ProjectileRocket", static_cast<Instance*>(&owner));
        owner.Serialize(out);
        out.EndObject();
        out.BeginObject(Entity::INSTANCE_TAG, "ProjectileRocket", static_cast<Instance*>(&rocket));
        rocket.Serialize(out);
        out.EndObject();
    });
}

// A decoy the save made, a live instance until the input is done.
class SavedDecoy : public game::ProjectileDecoy {
public:
    SavedDecoy(const Class* cls, const EntitySource* source) : ProjectileDecoy(cls, source)
    {
        ScriptContext::RegisterInstance(this);
    }
    ~SavedDecoy() override { ScriptContext::UnregisterInstance(this); }
};

void CheckDecoyBlock(SavedDecoy& decoy, bool refused)
{
    if (refused) {
        if (decoy.GetAge() != 0.0f || !decoy.IsSteering() || decoy.GetDecoyStrength() != 1.0f ||
            !(decoy.GetTargetOffset() == Vector3(0.0f, 0.0f, 0.0f)) || decoy.GetOwnerPlayer() || decoy.GetPhysics())
            __builtin_trap();
        return;
    }
    if (!std::isfinite(decoy.GetAge()) || !std::isfinite(decoy.GetDecoyStrength()) ||
        std::isnan(decoy.GetLastTargetDistance()) || !Finite(decoy.GetTargetOffset()) || decoy.GetTarget())
        __builtin_trap();
}

void ReadDecoySave(const uint8_t* data, size_t size)
{
    fuzzsave::Owned<SavedDecoy> made;
    fuzzsave::LoadWhole<fuzzsave::RecordReader<SavedDecoy, CheckDecoyBlock>>(data, size, made);
}

// One message read by the client's copy and by a server's.
template <class Copy> void ReadMessage(bool creation, const uint8_t* data, size_t size)
{
    // The hosts first: a host hands ENet the engine's allocator, which then
    // frees the packet.
    CVHNetClient client("Fuzz");
    CVHNetServer server("Fuzz");
    ENetPacket* packet = enet_packet_create(size ? data : nullptr, size, 0);
    if (!packet)
        return;
    {
        Copy copy(nullptr, nullptr);
        const Matrix43 before = copy.IGetMatrix();
        PacketSerializeInputAdapter reader(packet, &client);
        const bool taken = creation ? copy.OnCreate(1, &reader) : copy.OnMessage(NetHost::SERVER_PEER, 1, &reader);
        if (copy.GetDroppedMessages() != (taken ? 0u : 1u))
            __builtin_trap();
        if (taken) {
            const uint at = reader.GetLength();
            const unsigned char next = creation ? PACKET_TAG_UINT16 : PACKET_TAG_OBJECTID;
            if (reader.HasError() ||
                (at < reader.GetLimit() && packet->data[at] != next && packet->data[at] != PACKET_TAG_UBYTE))
                __builtin_trap();
        }
        PacketSerializeInputAdapter onServer(packet, &server);
        if (creation ? copy.OnCreate(1, &onServer) : copy.OnMessage(NetHost::SERVER_PEER, 1, &onServer))
            __builtin_trap();
        for (int row = 0; row < 4; ++row)
            if (!(copy.IGetMatrix()[row] == before[row]))
                __builtin_trap();
    }
    enet_packet_destroy(packet);
}

// An update and a creation as a host writes them for the projectile, each
// followed by what may come after it.
void AddMessages(std::vector<std::vector<uint8_t>>& inputs, game::Projectile& projectile, uint8_t updateMode)
{
    ENetPacket* packet = enet_packet_create(nullptr, 64, 0);
    PacketSerializeOutputAdapter writer(packet, nullptr);
    projectile.OnUpdate(1, &writer);
    writer.WriteObjectID(2);
    inputs.push_back(fuzzsave::WithMode(updateMode, std::vector<uint8_t>(packet->data, packet->data + writer.GetLength())));
    enet_packet_destroy(packet);
    packet = enet_packet_create(nullptr, 64, 0);
    PacketSerializeOutputAdapter creation(packet, nullptr);
    projectile.OnCreate(1, &creation);
    creation.WriteUInt16(9);
    inputs.push_back(
        fuzzsave::WithMode(static_cast<uint8_t>(updateMode + 1),
                           std::vector<uint8_t>(packet->data, packet->data + creation.GetLength())));
    enet_packet_destroy(packet);
}

// The canonical inputs: a save of a launched projectile and one whose owner
// is another, and an update and a creation as a host writes them; then a
// save of a launched decoy and the decoy's update and creation; then the
// saves of a guided rocket in flight and of a torpedo that went into the
// water and dives.
std::vector<std::vector<uint8_t>> CanonicalInputs()
{
    std::vector<std::vector<uint8_t>> inputs;
    {
        SavedProjectile owner(nullptr, nullptr);
        SavedProjectile projectile(nullptr, nullptr);
        projectile.SetOwner(&owner);
        projectile.SetWeapon(&owner);
        projectile.SetOrigin(Vector3(64.0f, -32.0f, 8.0f));
        const std::vector<uint8_t> save = fuzzsave::SaveWhole(kSave, [&](SerializeOutputAdapter& out) {
            out.BeginObject(Entity::INSTANCE_TAG, "Projectile", static_cast<Instance*>(&owner));
            owner.Serialize(out);
            out.EndObject();
            out.BeginObject(Entity::INSTANCE_TAG, "Projectile", static_cast<Instance*>(&projectile));
            projectile.Serialize(out);
            out.EndObject();
        });
        inputs.push_back(fuzzsave::WithMode(0, save));
    }
    {
        game::Projectile projectile(nullptr, nullptr);
        projectile.SetOrigin(Vector3(100.0f, 200.0f, -5.0f));
        projectile.SetAngles(30.0f, 45.0f, 0.0f);
        projectile.Update();
        AddMessages(inputs, projectile, 1);
    }
    {
        SavedProjectile owner(nullptr, nullptr);
        SavedDecoy decoy(nullptr, nullptr);
        decoy.SetOwner(&owner);
        game::LaunchRecord launch;
        launch.Origin = Vector3(10.0f, 20.0f, 30.0f);
        launch.EndPoint = Vector3(500.0f, 20.0f, 30.0f);
        launch.Direction = Vector3(1.0f, 0.0f, 0.0f);
        launch.DamageValue = 1.0f;
        decoy.Launch(launch, nullptr);
        // The target offset's two draws, the same in every run.
        SetRandomSeed(1);
        decoy.OnLaunched();
        const std::vector<uint8_t> save = fuzzsave::SaveWhole(kSave, [&](SerializeOutputAdapter& out) {
            out.BeginObject(Entity::INSTANCE_TAG, "ProjectileDecoy", static_cast<Instance*>(&decoy));
            decoy.Serialize(out);
            out.EndObject();
        });
        inputs.push_back(fuzzsave::WithMode(3, save));
        AddMessages(inputs, decoy, 4);
    }
    inputs.push_back(fuzzsave::WithMode(6, RocketSeed(1, 640.0f, Vector3(0.0f, 0.0f, 100.0f), 20)));
    inputs.push_back(fuzzsave::WithMode(6, RocketSeed(12, 480.0f, Vector3(0.0f, 0.0f, 0.5f), 40)));
    return inputs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsave::UseRecordContext({"Projectile", "ProjectileDecoy", "ProjectileRocket"});
    static const bool seeded = (fuzz_seeds::WriteSeeds(CanonicalInputs()), true);
    (void)seeded;
    if (size < 1)
        return 0;
    const int mode = data[0] % 7;
    if (mode == 0)
        ReadSave(data + 1, size - 1);
    else if (mode == 3)
        ReadDecoySave(data + 1, size - 1);
    else if (mode == 6)
        ReadRocketSave(data + 1, size - 1);
    else if (mode < 3)
        ReadMessage<game::Projectile>(mode == 2, data + 1, size - 1);
    else
        ReadMessage<game::ProjectileDecoy>(mode == 5, data + 1, size - 1);
    return 0;
}
