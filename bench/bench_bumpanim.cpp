// Playing the slots of an animated instance: a 96-bone model with two slots
// (one on every other bone, one on all), both advancing frame after frame
// and every node blending from its snapshot, sampled into the node keys by
// BumpAnim; against the same work written with GLM over keys decoded
// beforehand (the same hinted key search, glm::mix and glm::slerp for the
// keys, glm::slerp with the smoothstep weight for the blend, the blend
// times counted down). Time per bone.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "bench_animdata.h"
#include "bench_common.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_ifilesystem.h"
#include "materials/qlr_materialsystem.h"
#include "models/anim_writer.h"
#include "models/qlr_animation.h"
#include "models/qlr_animationsystem.h"
#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshobject.h"
#include "models/xob6_writer.h"

using namespace qlr;
namespace aw = anim_writer;

namespace {

constexpr int kBones = 96;
constexpr int kFrames = 2000;
constexpr int kKeys = 80; // keys per track, every 25 frames
constexpr float kDt = 1.0f / 60.0f;
constexpr float kFps = 30.0f;
// Long blends: every call blends every node.
constexpr float kBlend = 1.0e7f;

using bench_animdata::BoneName;

std::string g_Folder;

// The bones get their extern indices from a skeleton file, as the game's
// do: a file system over a temporary data folder holding "skeletons.xml"
// with one skeleton of the 96 bones.
void LoadBones(AnimationSystem* system)
{
    g_Folder = bench_animdata::MakeDataRoot("/tmp/bench_bumpanim_XXXXXX");
    std::string skeletons = "<skeletons><skeleton name='chain'>";
    for (int b = 0; b < kBones; ++b)
        skeletons += "<bone name='" + BoneName(b) + "'/>";
    skeletons += "</skeleton></skeletons>";
    FILE* f = std::fopen((g_Folder + "/data/skeletons.xml").c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(skeletons.data(), 1, skeletons.size(), f);
    std::fclose(f);
    if (!system->LoadSkeletons("skeletons.xml"))
        std::abort();
}

aw::Bytes AnimationFile(unsigned seed)
{
    return bench_animdata::RandomAnimation(kBones, kFrames, kKeys, seed);
}

struct Scene {
    AnimationSystem* system = nullptr;
    MeshObject* model = nullptr;
    Animation* animations[2] = {};
    BitField64<128> odd;

    // The keys of one bone decoded for GLM.
    struct Track {
        std::vector<unsigned> times;
        std::vector<glm::vec3> trans;
        std::vector<glm::quat> rot;
    };
    std::vector<Track> tracks[2];
    std::vector<glm::vec3> restTrans;
    std::vector<glm::quat> restRot;

    Scene()
    {
        g_pStatic = CreateStaticBuffer(1 << 22, 0);
        system = new AnimationSystem();
        system->SetCurrent();
        LoadBones(system);
        auto* materials = new IMaterialSystem(nullptr);
        materials->SetCurrent();
        materials->GetMaterial("wood");
        // A chain of 96 nodes, one bone each.
        xob6::Model m;
        m.nodes.resize(kBones);
        for (int b = 0; b < kBones; ++b) {
            m.nodes[b].name = m.Name(BoneName(b));
            m.nodes[b].translation[2] = 1.0f;
            if (b + 1 < kBones)
                m.nodes[b].child = static_cast<uint16_t>(b + 1);
        }
        xob6::Lod lod;
        lod.meshes.push_back(xob6::Quad(m, "wood"));
        m.lods.push_back(lod);
        const xob6::Bytes bytes = xob6::Write(m);
        CBufferInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
        model = new MeshObject();
        if (!model->Load(&stream) || model->GetSkeleton().GetNumNodes() != kBones)
            std::abort();
        for (int a = 0; a < 2; ++a) {
            const aw::Bytes file = AnimationFile(1u + static_cast<unsigned>(a));
            CBufferInputStream in(file.data(), static_cast<int>(file.size()));
            animations[a] = new Animation();
            if (!animations[a]->Load(&in))
                std::abort();
        }
        const Skeleton& s = model->GetSkeleton();
        for (int j = 0; j < kBones; ++j) {
            const int bone = s.ExternNodeIndex(static_cast<uint>(j));
            if (bone < 0 || !animations[0]->GetChannel(static_cast<uint>(bone)) ||
                !animations[1]->GetChannel(static_cast<uint>(bone)))
                std::abort();
            if (j % 2)
                odd.SetBit(static_cast<uint>(bone));
            const QKey& rest = s.GetRestKey(static_cast<uint>(j));
            restTrans.emplace_back(rest.translation.x, rest.translation.y, rest.translation.z);
            restRot.emplace_back(rest.rotation.w, rest.rotation.x, rest.rotation.y, rest.rotation.z);
            for (int a = 0; a < 2; ++a) {
                const Animation::Channel* ch = animations[a]->GetChannel(static_cast<uint>(bone));
                Track t;
                for (uint k = 0; k < ch->trans.count; ++k) {
                    t.times.push_back(ch->trans.times[k]);
                    t.trans.emplace_back(ch->trans.Decode(k, 3, 0), ch->trans.Decode(k, 3, 1),
                                         ch->trans.Decode(k, 3, 2));
                    t.rot.emplace_back(ch->quat.Decode(k, 4, 3), ch->quat.Decode(k, 4, 0), ch->quat.Decode(k, 4, 1),
                                       ch->quat.Decode(k, 4, 2));
                }
                tracks[a].push_back(std::move(t));
            }
        }
    }
};

Scene& TheScene()
{
    static Scene* s = new Scene();
    return *s;
}

void BM_BumpAnim_Qlr(benchmark::State& state)
{
    Scene& s = TheScene();
    auto* instance = static_cast<MeshObjectAnimatedInstance*>(s.model->AllocInstance(nullptr, CStr()));
    const Skeleton& skeleton = s.model->GetSkeleton();
    const int steps = static_cast<int>((kFrames - 2) / (kFps * kDt));
    for (auto _ : state) {
        instance->SetAnimSlot(nullptr, 0, s.animations[0], nullptr, kBlend, 0, &s.odd, kFps, AF_RESET);
        instance->SetAnimSlot(nullptr, 1, s.animations[1], nullptr, kBlend, 0, nullptr, kFps, AF_RESET);
        for (int i = 0; i < steps; ++i)
            benchmark::DoNotOptimize(skeleton.BumpAnim(nullptr, instance, kDt, 0, nullptr));
        benchmark::DoNotOptimize(instance->GetNodeTargets()[kBones - 1].key);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kBones) * steps);
    instance->Destroy();
}
BENCHMARK(BM_BumpAnim_Qlr)->Unit(benchmark::kMillisecond);

// The key of frame f: the hinted walk of the track's times.
unsigned FindKey(const Scene::Track& t, unsigned f, unsigned& hint)
{
    const unsigned last = static_cast<unsigned>(t.times.size()) - 1;
    if (f <= t.times[0])
        return hint = 0;
    if (f >= t.times[last])
        return hint = last;
    unsigned k = hint <= last ? hint : 0;
    while (k > 0 && f < t.times[k])
        --k;
    while (k + 1 <= last && f >= t.times[k + 1])
        ++k;
    return hint = k;
}

void BM_BumpAnim_Glm(benchmark::State& state)
{
    Scene& s = TheScene();
    struct Node {
        glm::vec3 trans;
        glm::quat rot;
        float remaining;
        glm::vec3 snapTrans;
        glm::quat snapRot;
        float total;
    };
    std::vector<Node> nodes(kBones);
    std::vector<unsigned> hints[2] = {std::vector<unsigned>(kBones), std::vector<unsigned>(kBones)};
    const int steps = static_cast<int>((kFrames - 2) / (kFps * kDt));
    const float last = static_cast<float>(kFrames - 1);
    for (auto _ : state) {
        for (int j = 0; j < kBones; ++j) {
            Node& n = nodes[j];
            n.snapTrans = n.trans;
            n.snapRot = n.rot;
            n.remaining = n.total = kBlend;
            hints[0][j] = hints[1][j] = 0xFFFFFFFFu;
        }
        float frames[2] = {0.0f, 0.0f};
        for (int i = 0; i < steps; ++i) {
            for (int a = 0; a < 2; ++a) {
                frames[a] += kFps * kDt;
                if (frames[a] > last)
                    frames[a] -= last;
            }
            for (int j = 0; j < kBones; ++j) {
                const int a = j % 2 ? 0 : 1; // slot 0 has the odd nodes
                const Scene::Track& t = s.tracks[a][j];
                const float frame = frames[a];
                const unsigned f = static_cast<unsigned>(frame);
                const unsigned k0 = FindKey(t, f, hints[a][j]);
                const unsigned k1 = k0 + 1 < t.times.size() ? k0 + 1 : k0;
                glm::vec3 trans = t.trans[k0];
                glm::quat rot = t.rot[k0];
                if (k1 != k0) {
                    const float u = (frame - static_cast<float>(t.times[k0])) /
                                    static_cast<float>(t.times[k1] - t.times[k0]);
                    trans = glm::mix(t.trans[k0], t.trans[k1], u);
                    rot = glm::slerp(t.rot[k0], t.rot[k1], u);
                }
                Node& n = nodes[j];
                if (n.remaining > 0.0f) {
                    const float x = n.remaining / n.total;
                    const float w = x * x * (3.0f - 2.0f * x);
                    trans = glm::mix(trans, n.snapTrans, w);
                    rot = glm::slerp(rot, n.snapRot, w);
                }
                n.trans = trans;
                n.rot = rot;
            }
            for (Node& n : nodes)
                n.remaining = n.remaining - 100.0f * kDt > 0.0f ? n.remaining - 100.0f * kDt : 0.0f;
        }
        benchmark::DoNotOptimize(nodes[kBones - 1].rot);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kBones) * steps);
}
BENCHMARK(BM_BumpAnim_Glm)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    KeepFreedMemory();
    const std::vector<RatioPair> pairs = {
        {"BumpAnim, 96 bones x 2 slots blending, quellar / glm", "BM_BumpAnim_Qlr", "BM_BumpAnim_Glm", 1.0},
    };
    RatioReporter reporter("items_per_second");
    RunBenchmarks(argc, argv, reporter, pairs);
    RatioReporter::PrintRatioHeader();
    reporter.PrintRatios(pairs);
    if (!g_Folder.empty())
        std::system(("rm -rf '" + g_Folder + "'").c_str());
    return 0;
}
