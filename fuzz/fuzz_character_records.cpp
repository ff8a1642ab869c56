// Reads arbitrary bytes through the character's readers. The first byte
// picks the reader: 0 a save whose "INST" objects become characters with a
// three-bone ragdoll, each reading its whole record; 1 a character's network
// update. A record that was refused leaves the character as it was; one read
// whole holds finite values, a blink mode of the cycle and a lean request of
// the three, gives at most the present bones their pose, and saves again to
// bytes that read back and save once more unchanged. An update from another
// peer than the server is never taken; one that is taken leaves finite view
// angles.
//
// With QLR_WRITE_SEEDS=<folder> in the environment the program first writes
// its canonical inputs there (the seeds of tests/fuzz/character_records).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <enet/enet.h>

#include "ZeveDed/Entities/Interactive/Units/Characters/Character.h"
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
constexpr unsigned kBones = 3;

// A character that lies as a ragdoll of three bones, each a pose the load
// may set.
class RagdollCharacter : public game::Character {
public:
    RagdollCharacter() : Character(nullptr, nullptr)
    {
        m_traits |= NoAI2;
        for (unsigned i = 0; i < kBones; ++i)
            poses[i].m[3] = Vector3(float(i), 0.0f, 0.0f);
    }
    Matrix43 poses[kBones] = {Matrix43(true), Matrix43(true), Matrix43(true)};
    unsigned sets = 0;

protected:
    unsigned GetRagdollBoneCount() override { return kBones; }
    bool GetRagdollBone(unsigned index, Matrix43& transform, Vector3& linear, Vector3& angular) override
    {
        if (index >= kBones)
            __builtin_trap();
        transform = poses[index];
        linear = Vector3(0.0f, 0.0f, 0.0f);
        angular = Vector3(0.0f, 0.0f, 0.0f);
        return true;
    }
    void SetRagdollBone(unsigned index, const Matrix43& transform, const Vector3*, const Vector3*) override
    {
        if (index >= kBones)
            __builtin_trap();
        poses[index] = transform;
        ++sets;
    }
};

bool Finite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Fresh(const RagdollCharacter& c)
{
    return c.m_blinkMode == 4 && c.m_pushScale == 1.0f && c.m_leanRequest == 0 && c.m_animMode == 0 &&
           c.m_lookTarget.empty() && c.sets == 0;
}

void Check(const RagdollCharacter& c, bool refused)
{
    if (refused) {
        if (!Fresh(c))
            __builtin_trap();
        return;
    }
    for (float v : {c.m_pushScale, c.m_spare, c.m_slopeFactor, c.m_splashTimer, c.m_drownTimer, c.m_blinkTimer,
                    c.m_blinkDuration, c.m_eyeYaw, c.m_eyePitch, c.m_headWeight, c.m_eyeWeight, c.m_heading,
                    c.m_blinkSpeed})
        if (!std::isfinite(v))
            __builtin_trap();
    if (c.m_blinkMode < 0 || c.m_blinkMode > 4 || c.sets > kBones)
        __builtin_trap();
    if (c.m_leanRequest != 0 && c.m_leanRequest != game::Character::LeanLeft &&
        c.m_leanRequest != game::Character::LeanRight)
        __builtin_trap();
    if (!Finite(c.m_lookDirection) || !Finite(c.m_contactPush) || !Finite(c.m_moveDirection) ||
        !Finite(c.m_lastProbePos))
        __builtin_trap();
}

struct Objects {
    std::vector<std::unique_ptr<RagdollCharacter>> characters;
};

class Reader : public SerializeInputAdapter {
public:
    Reader(CInputStream* stream, StaticBuffer* pool, Objects& objects)
        : SerializeInputAdapter(kSave, 1, 0, stream, pool), m_objects(objects)
    {
    }
    void* CreateObject(uint, uint type, const char*) override
    {
        if (type != Entity::INSTANCE_TAG)
            return nullptr;
        m_objects.characters.push_back(std::make_unique<RagdollCharacter>());
        return static_cast<Instance*>(m_objects.characters.back().get());
    }
    void RestoreObject(void* object, uint, const char*) override
    {
        if (!object)
            return;
        const bool before = HasReadError();
        auto* character = static_cast<RagdollCharacter*>(static_cast<Instance*>(object));
        character->Serialize(static_cast<SerializeInputAdapter&>(*this));
        Check(*character, before || HasReadError());
    }

private:
    Objects& m_objects;
};

std::vector<uint8_t> SaveOf(RagdollCharacter& character)
{
    return fuzzsave::SaveWhole(kSave, [&](SerializeOutputAdapter& out) {
        out.BeginObject(Entity::INSTANCE_TAG, "Character", static_cast<Instance*>(&character));
        character.Serialize(out);
        out.EndObject();
    });
}

void ReadSave(const uint8_t* data, size_t size)
{
    Objects objects;
    if (!fuzzsave::LoadWhole<Reader>(data, size, objects) || objects.characters.size() != 1)
        return;
    // A record read whole saves to bytes that read back whole and save
    // again to the same bytes.
    const std::vector<uint8_t> first = SaveOf(*objects.characters[0]);
    Objects again;
    if (first.empty() || !fuzzsave::LoadWhole<Reader>(first.data(), first.size(), again) ||
        again.characters.size() != 1)
        __builtin_trap();
    fuzzsave::TrapUnlessSame(first, SaveOf(*again.characters[0]));
}

void ReadUpdate(const uint8_t* data, size_t size)
{
    ENetPacket* packet = enet_packet_create(size ? data : nullptr, size, 0);
    if (!packet)
        return;
    {
        game::Character character(nullptr, nullptr);
        PacketSerializeInputAdapter other(packet, nullptr);
        if (character.OnMessage(NetHost::SERVER_PEER + 1, 0, &other) || character.GetViewHeading() != 0.0f)
            __builtin_trap();
        PacketSerializeInputAdapter reader(packet, nullptr);
        character.OnMessage(NetHost::SERVER_PEER, 0, &reader);
        if (!std::isfinite(character.GetViewHeading()) || !std::isfinite(character.GetViewPitch()) ||
            !Finite(character.m_animInput.direction))
            __builtin_trap();
    }
    enet_packet_destroy(packet);
}

// The canonical inputs: a ragdoll's record and an update.
std::vector<std::vector<uint8_t>> CanonicalInputs()
{
    RagdollCharacter character;
    character.Lean(1.0f);
    character.m_lookTarget = "camera";
    character.m_animMode = 2;
    std::vector<std::vector<uint8_t>> inputs{fuzzsave::WithMode(0, SaveOf(character))};
    ENetPacket* packet = enet_packet_create(nullptr, 128, 0);
    PacketSerializeOutputAdapter writer(packet, nullptr);
    game::Character sender(nullptr, nullptr);
    sender.SetViewHeading(30.0f);
    sender.OnUpdate(0, &writer);
    inputs.push_back(fuzzsave::WithMode(1, std::vector<uint8_t>(packet->data, packet->data + writer.GetLength())));
    enet_packet_destroy(packet);
    return inputs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsave::UseRecordContext({"Character"});
    static const bool seeded = (fuzz_seeds::WriteSeeds(CanonicalInputs()), true);
    (void)seeded;
    if (size < 1)
        return 0;
    if (data[0] & 1)
        ReadUpdate(data + 1, size - 1);
    else
        ReadSave(data + 1, size - 1);
    return 0;
}
