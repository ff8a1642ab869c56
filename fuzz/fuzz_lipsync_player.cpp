// Plays arbitrary bytes on a character's face and animation controller. The
// first byte picks the road: even, the bytes after the next four are read as
// a lip-sync definition (the LIPS form or text) that the player plays on a
// face with morph targets and evaluates at times drawn from those four
// bytes (any float, backwards and forwards, and ticks of any length); odd,
// the rest is a packet whose animation state the controller reads before it
// moves and aims. Every morph weight stays finite within 0..1, and the
// controller's angles, speed and lean stay finite within their ranges.
//
// With QLR_WRITE_SEEDS=<folder> in the environment the program first writes
// its canonical inputs there (the seeds of tests/fuzz/lipsync_player, besides
// the definition reader's own seeds with the road's five bytes before them).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <enet/enet.h>

#include "../tests/game/face_stage.h"
#include "ZeveDed/Entities/Interactive/Units/Characters/CharacterAnimController.h"
#include "ZeveDed/Entities/Interactive/Units/Characters/LipsyncPlayer.h"
#include "ZeveDed/Entities/Interactive/Units/Characters/UnitAnimOwner.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "fuzz_bytes.h"
#include "fuzz_models_common.h"
#include "fuzz_seeds.h"
#include "materials/qlr_materialsystem.h"
#include "math/qlr_random.h"
#include "models/qlr_animationsystem.h"
#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshobject.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"
#include "resources/qlr_lipsyncdef.h"
#include "resources/qlr_resourcemanager.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_baseworld.h"

using namespace qlr;

namespace {

const char* const kBones[] = {"Layer1", "spine", "spine2", "spine3", "righthand"};

class Owner : public game::UnitAnimOwner {
public:
    Entity* GetAnimEntity() const override { return entity; }
    float GetAnimTimeSlice() const override { return dt; }
    float GetAnimWorldClock() const override { return clock; }
    bool GetAimPart(Vector3& m, Vector3& r, Vector3& f) const override
    {
        m = Vector3(0.0f, 0.2f, 1.0f);
        r = Vector3(-1.0f, 0.2f, 1.0f);
        f = m;
        return true;
    }
    Entity* GetWeaponEntity() const override { return nullptr; }
    void SetAnimMoveSpeed(float speed, bool) override
    {
        if (!std::isfinite(speed))
            __builtin_trap();
    }
    bool IsLocalPlayerUnit() const override { return false; }

    Entity* entity = nullptr;
    float dt = 0.05f;
    float clock = 0.0f;
};

struct Setup {
    face_stage::FaceStage* stage = nullptr;
    qlr::Entity* entity = nullptr;
    IResourceManager* manager = nullptr;

    Setup()
    {
        fuzz_models::Setup("fuzz_lipsync_player");
        SetLogSeamSink([](int, const char*, void*) {}, nullptr);
        stage = new face_stage::FaceStage();
        std::string skeleton = "<skeletons><skeleton name='Face'>";
        for (const char* bone : kBones)
            skeleton += std::string("<bone name='") + bone + "'/>";
        skeleton += "</skeleton></skeletons>";
        fuzz_models::WriteInput("anm/skeletons.xml", skeleton.data(), skeleton.size());
        if (!stage->animation->LoadSkeletons("anm/skeletons.xml") ||
            !stage->Show(face_stage::FaceModel({std::begin(kBones), std::end(kBones)},
                                              {"aa", "ao", "eh", "l", "m", "n", "r", "w", "y", "x", "blink"})))
            __builtin_trap();
        entity = stage->entity;
        manager = stage->manager;
    }
};

Setup& TheSetup()
{
    static Setup* setup = new Setup();
    setup->stage->MakeCurrent();
    return *setup;
}

void CheckWeights(const MeshObjectAnimatedInstance* instance)
{
    for (uint i = 0; i < instance->GetNumMorphs(); ++i) {
        const float w = instance->GetMorphWeight(i);
        if (!(w >= 0.0f && w <= 1.0f))
            __builtin_trap();
    }
}

void PlayDefinition(Setup& setup, fuzz_bytes::FuzzBytes& times, const uint8_t* data, size_t size)
{
    auto* def = new LipsyncDef();
    CBufferInputStream stream(data, static_cast<int>(size));
    if (!def->Load(&stream)) {
        def->Destroy();
        return;
    }
    def->SetName("sounds/fuzz.anno");
    if (!setup.manager->AddVObject(def))
        __builtin_trap();
    auto* instance = MeshObjectAnimatedInstance::SafeCast(setup.entity->GetInstance());
    game::LipsyncPlayer player;
    if (!player.Bind(setup.entity) || !player.Play("sounds/fuzz.anno", true, false, true))
        __builtin_trap();
    // The times: a seed word drives a replayable sequence of evaluations and
    // ticks; one in eight is a float of any bits.
    uint32_t state = times.Word();
    for (int i = 0; i < 64 && player.IsPlaying(); ++i) {
        const int pick = NextRandom(state);
        float t = static_cast<float>(NextRandom(state) * 3 - 2000);
        if ((pick & 7) == 0) {
            const uint32_t bits = static_cast<uint32_t>(NextRandom(state)) << 17 ^ static_cast<uint32_t>(pick);
            std::memcpy(&t, &bits, sizeof t);
        }
        if (pick & 8)
            player.Advance(t * 0.0001f);
        else
            player.Evaluate(t);
        CheckWeights(instance);
    }
    player.Stop();
    CheckWeights(instance);
    player.Reset();
    def->Release(true);
}

void ReadState(Setup& setup, const uint8_t* data, size_t size)
{
    Owner owner;
    owner.entity = setup.entity;
    game::CharacterAnimController controller(&owner, "anm/none.aset", nullptr);
    ENetPacket* packet = enet_packet_create(size ? data : nullptr, size, 0);
    if (!packet)
        return;
    PacketSerializeInputAdapter in(packet, nullptr);
    controller.ReadState(in);
    enet_packet_destroy(packet);
    const float pitch = controller.GetNetPitch();
    if (!std::isfinite(controller.GetSpeed()) || !(pitch >= -90.0f && pitch <= 90.0f))
        __builtin_trap();
    const Vector3& d = controller.GetNetDirection();
    if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.z))
        __builtin_trap();
    for (int i = 0; i < 4; ++i) {
        owner.clock += 40.0f;
        controller.UpdateMovement(d, controller.GetSpeed(), pitch, controller.GetAimFlags(), 45.0f, (i & 1) != 0);
        controller.UpdateAim(nullptr, nullptr, controller.GetAimFlags(), 0.0f, d * 1000.0f, 45.0f);
        const float yaw = controller.GetYaw(), aimPitch = controller.GetPitch(), lean = controller.GetLeanAngle();
        if (!(yaw >= -60.0f && yaw <= 60.0f) || !(aimPitch >= -45.0f && aimPitch <= 45.0f) ||
            !(lean >= -45.0f && lean <= 45.0f))
            __builtin_trap();
    }
    controller.Reset();
}

std::vector<std::vector<uint8_t>> CanonicalInputs()
{
    std::vector<std::vector<uint8_t>> inputs;
    const char text[] = "xml 0 0 < AA duration=0.4 blendin=0.1 blendout=0.1 />\n"
                        "phn_env 100 900 blink 2 500 1.0 900 0.0\nphn_env 900 1600 m 2 1200 0.6 1600 0.0\n";
    std::vector<uint8_t> line = {0, 0x12, 0x34, 0x56, 0x78};
    line.insert(line.end(), text, text + sizeof text - 1);
    inputs.push_back(line);
    ENetPacket* packet = enet_packet_create(nullptr, 64, 0);
    PacketSerializeOutputAdapter out(packet, nullptr);
    out.WriteFloat(96.0f);
    out.WriteFloat(-12.5f);
    out.WriteVector3(Vector3(0.0f, 1.0f, 0.0f));
    out.WriteUInt32(0x1080u);
    std::vector<uint8_t> state = {1};
    state.insert(state.end(), packet->data, packet->data + out.GetLength());
    enet_packet_destroy(packet);
    inputs.push_back(state);
    return inputs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Setup& setup = TheSetup();
    static const bool seeded = (fuzz_seeds::WriteSeeds(CanonicalInputs()), true);
    (void)seeded;
    if (size == 0 || size > (1u << 16))
        return 0;
    if ((data[0] & 1) == 0) {
        fuzz_bytes::FuzzBytes times(data + 1, size - 1 < 4 ? size - 1 : 4);
        const size_t skip = size < 5 ? size : 5;
        PlayDefinition(setup, times, data + skip, size - skip);
    } else {
        ReadState(setup, data + 1, size - 1);
    }
    return 0;
}
