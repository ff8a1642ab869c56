// Animation sampling and the animation system's start-up files.
//
// Sampling: 96 animated bones of one animation played frame after frame over
// 10,000 frames, each bone sampled between its enclosing frames with its
// search hint, against the same keys decoded beforehand and blended with GLM
// (glm::mix for translations, glm::slerp for rotations) after the same
// hinted key search. What each side decodes per sample: nothing. GLM's keys
// are floats made before the runs; the animation decodes its rotation keys
// once when it is read, and widens its translation quanta to floats then
// (the translation blend is defined on the quanta: quantum × scale × u +
// base × u, one such term per key), so a sample only loads and blends.
// Time per bone sample.
//
// Start-up: the four files the game reads at start (set definitions, pivots,
// skeletons, bone groups; 96 bones, 20 definitions) read by a fresh
// animation system (plain files: read through element tables), against a
// pugixml parse of the same four files.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <pugixml.hpp>

#include "bench_animdata.h"
#include "bench_common.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_ifilesystem.h"
#include "models/anim_writer.h"
#include "models/qlr_animation.h"
#include "models/qlr_animationsystem.h"

using namespace qlr;
namespace aw = anim_writer;

namespace {

constexpr int kBones = 96;
constexpr int kFrames = 10000;
constexpr int kKeys = 400; // keys per track, every 25 frames

std::string g_Folder;

void WriteText(const std::string& name, const std::string& text)
{
    FILE* f = std::fopen((g_Folder + "/data/" + name).c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

using bench_animdata::BoneName;

// The four start-up files: one skeleton of 96 bones, pivots, bone groups and
// 20 set definitions.
void WriteStartupFiles()
{
    std::string skeletons = "<skeletons><skeleton name='body'>";
    std::string pivots = "<pivots>";
    std::string groups = "<bonegroups><bonegroup name='upper'>";
    for (int i = 0; i < kBones; ++i) {
        skeletons += "<bone name='" + BoneName(i) + "' pivot='p" + std::to_string(i % 8) + "'/>";
        if (i % 2)
            groups += "<bone name='" + BoneName(i) + "' weight='1'/>";
    }
    for (int i = 0; i < 8; ++i)
        pivots += "<pivot name='p" + std::to_string(i) + "' index='" + std::to_string(i) + "'/>";
    skeletons += "</skeleton></skeletons>";
    pivots += "</pivots>";
    groups += "</bonegroup></bonegroups>";
    std::string defs = "<animsetdefs>";
    for (int d = 0; d < 20; ++d) {
        defs += "<setdef name='def" + std::to_string(d) + "'" + (d ? " parent='def0'" : "") + ">";
        defs += "<attributes><attribute name='speed" + std::to_string(d) + "' type='float'/></attributes>";
        defs += "<actions><action name='Act" + std::to_string(d) + "' handler='script' param='int'/></actions>";
        for (int a = 0; a < 12; ++a)
            defs += "<anm id='anim" + std::to_string(d) + "_" + std::to_string(a) + "'>text</anm>";
        defs += "</setdef>";
    }
    defs += "</animsetdefs>";
    WriteText("animsetdef.xml", defs);
    WriteText("pivots.xml", pivots);
    WriteText("skeletons.xml", skeletons);
    WriteText("bonegroups.xml", groups);
}

void Setup()
{
    static bool done = [] {
        g_pStatic = CreateStaticBuffer(1 << 22, 0);
        g_Folder = bench_animdata::MakeDataRoot("/tmp/bench_anim_XXXXXX");
        WriteStartupFiles();
        return true;
    }();
    (void)done;
}

// The animation of 96 bones and its keys decoded for GLM.
struct Sampled {
    AnimationSystem* system = nullptr;
    Animation animation;
    std::vector<const Animation::Channel*> channels;
    struct Track {
        std::vector<unsigned> times;
        std::vector<glm::vec3> trans;
        std::vector<glm::quat> rot;
    };
    std::vector<Track> tracks;

    Sampled()
    {
        Setup();
        system = new AnimationSystem();
        system->SetCurrent();
        if (!system->LoadSkeletons("skeletons.xml"))
            std::abort();
        aw::Bytes bytes = bench_animdata::RandomAnimation(kBones, kFrames, kKeys, 1);
        CBufferInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
        if (!animation.Load(&stream))
            std::abort();
        for (int b = 0; b < kBones; ++b) {
            const Animation::Channel* ch = animation.GetChannel(system->GetBoneExternIndex(BoneName(b).c_str()));
            this->channels.push_back(ch);
            Track t;
            for (uint k = 0; k < ch->trans.count; ++k) {
                t.times.push_back(ch->trans.times[k]);
                t.trans.emplace_back(ch->trans.Decode(k, 3, 0), ch->trans.Decode(k, 3, 1), ch->trans.Decode(k, 3, 2));
                t.rot.emplace_back(ch->quat.Decode(k, 4, 3), ch->quat.Decode(k, 4, 0), ch->quat.Decode(k, 4, 1),
                                   ch->quat.Decode(k, 4, 2));
            }
            tracks.push_back(std::move(t));
        }
    }
};

Sampled& Anim()
{
    static Sampled* s = new Sampled();
    return *s;
}

void BM_Sample_Qlr(benchmark::State& state)
{
    Sampled& s = Anim();
    std::vector<UnpackInfo> hints(kBones);
    QKey key;
    for (auto _ : state) {
        for (UnpackInfo& h : hints)
            h = UnpackInfo();
        for (int f = 0; f < kFrames - 1; ++f) {
            for (int b = 0; b < kBones; ++b) {
                s.channels[b]->Keyframe(key, f, f + 1, static_cast<float>(f) + 0.5f, hints[b]);
                benchmark::DoNotOptimize(key);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kBones) * (kFrames - 1));
}
BENCHMARK(BM_Sample_Qlr)->Unit(benchmark::kMillisecond);

void BM_Sample_Glm(benchmark::State& state)
{
    Sampled& s = Anim();
    std::vector<unsigned> hints(kBones);
    glm::vec3 trans;
    glm::quat rot;
    for (auto _ : state) {
        for (unsigned& h : hints)
            h = 0;
        for (int f = 0; f < kFrames - 1; ++f) {
            const float time = static_cast<float>(f) + 0.5f;
            for (int b = 0; b < kBones; ++b) {
                const Sampled::Track& t = s.tracks[b];
                const unsigned n = static_cast<unsigned>(t.times.size());
                unsigned i = hints[b];
                while (i + 1 < n && t.times[i + 1] <= static_cast<unsigned>(f))
                    ++i;
                hints[b] = i;
                unsigned j = i + 1 < n ? i + 1 : i;
                const float u = j == i ? 0.0f : (time - t.times[i]) / float(t.times[j] - t.times[i]);
                trans = glm::mix(t.trans[i], t.trans[j], u);
                rot = glm::slerp(t.rot[i], t.rot[j], u);
                benchmark::DoNotOptimize(trans);
                benchmark::DoNotOptimize(rot);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kBones) * (kFrames - 1));
}
BENCHMARK(BM_Sample_Glm)->Unit(benchmark::kMillisecond);

void BM_Startup_Qlr(benchmark::State& state)
{
    Setup();
    for (auto _ : state) {
        AnimationSystem system;
        system.SetCurrent();
        bool ok = system.LoadAnimsetDefinitions("animsetdef.xml") && system.LoadPivots("pivots.xml") &&
                  system.LoadSkeletons("skeletons.xml") && system.LoadBoneGroups("bonegroups.xml");
        if (!ok || system.GetNumBones() != kBones || system.GetAnimsetDefs().Count() != 20)
            state.SkipWithError("start-up files");
        benchmark::DoNotOptimize(system.GetNumBones());
    }
    g_pAnimationSystem = Anim().system;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Startup_Qlr)->Unit(benchmark::kMicrosecond);

void BM_Startup_Pugixml(benchmark::State& state)
{
    Setup();
    const char* files[] = {"animsetdef.xml", "pivots.xml", "skeletons.xml", "bonegroups.xml"};
    for (auto _ : state) {
        for (const char* name : files) {
            pugi::xml_document document;
            if (!document.load_file((g_Folder + "/data/" + name).c_str()))
                state.SkipWithError("pugixml");
            benchmark::DoNotOptimize(document.first_child());
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Startup_Pugixml)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    KeepFreedMemory();
    const std::vector<RatioPair> pairs = {
        {"96 bones sampled with hints, quellar / glm", "BM_Sample_Qlr", "BM_Sample_Glm", 1.0},
        {"four start-up files, quellar / pugixml parse", "BM_Startup_Qlr", "BM_Startup_Pugixml", 2.0},
    };
    RatioReporter reporter("items_per_second");
    RunBenchmarks(argc, argv, reporter, pairs);
    RatioReporter::PrintRatioHeader();
    reporter.PrintRatios(pairs);
    std::system(("rm -rf '" + g_Folder + "'").c_str());
    return 0;
}
