// Loading a cutscene file of 200 actions (four actors with anim, dialog,
// sound and camera-target tracks): ours parses it with the engine's XML
// reader and builds the timeline (actions laid end to end, sorted by start,
// the camera-target keys); the peer parses the same bytes with pugixml and
// builds the same list of starts and lengths, sorted the same way. The parse
// runs in place, as a loading screen's job would run it on its worker.
//
// Prints our time / the peer's time of the medians; pin it to one core
// (taskset -c N) on a shared machine.
#include <benchmark/benchmark.h>

#include "bench_common.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "ZeveDed/Cutscene/CCutscene.h"
#include "ZeveDed/Shell/BusyJob.h"
#include "core/qlr_logseam.h"
#include "math/qlr_matrix.h"
#include "support/null_cutscene_stage.h"

namespace {

const char* const kActors[] = {"Hero", "Villain", "Pilot", "Captain"};

class BenchStage : public NullCutsceneStage {
public:
    qlr::Entity* GetStageEntity() override { return At(4); }
    qlr::Entity* FindActor(const char* name) override
    {
        for (int i = 0; i < 4; ++i)
            if (std::strcmp(name, kActors[i]) == 0)
                return At(i);
        return std::strcmp(name, "cutscene") == 0 ? At(4) : nullptr;
    }

private:
    qlr::Entity* At(int i) { return reinterpret_cast<qlr::Entity*>(&m_addresses[i]); }
    char m_addresses[5] = {};
};

const std::string& Source()
{
    static const std::string text = [] {
        std::string s = "<?xml version=\"1.0\"?>\n<cutscene StartTime=\"0\" EndTime=\"600000\" FadeInTime=\"1000\" "
                        "FadeOutTime=\"1000\">\n<resources>\n<resgroup type=\"anim\">";
        char line[256];
        for (int i = 0; i < 8; ++i) {
            std::snprintf(line, sizeof line, "<anim data=\"anm/missing%d.bin\"/>", i);
            s += line;
        }
        s += "</resgroup>\n<resgroup type=\"dialog\">";
        for (int i = 0; i < 16; ++i) {
            std::snprintf(line, sizeof line, "<dialog data=\"intro_line_%d\"/>", i);
            s += line;
        }
        s += "</resgroup>\n<resgroup type=\"sound\"><sound data=\"boom\"/><sound data=\"wind\"/></resgroup>\n"
             "</resources>\n<actors>\n";
        const char* types[] = {"anim", "dialog", "sound", "CameraTarget"};
        for (int actor = 0; actor < 4; ++actor) {
            s += std::string("<actor name=\"") + kActors[actor] + "\">\n";
            for (int track = 0; track < 4; ++track) {
                s += std::string("  <actions type=\"") + types[track] + "\" enabled=\"true\">\n";
                for (int i = 0; i < 16 + (actor == 0 && track == 0 ? 8 : 0); ++i) {
                    std::snprintf(line, sizeof line,
                                  "    <action offset=\"%d\" length=\"%d\" index=\"%d\" fps=\"30\" blendin=\"2\" "
                                  "blendout=\"1\" overtime=\"5\" target=\"%s\"/>\n",
                                  (i * 37) % 500, 800 + (i * 53) % 900, i % 2, kActors[(actor + i) % 4]);
                    s += line;
                }
                s += "  </actions>\n";
            }
            s += "</actor>\n";
        }
        s += "</actors>\n</cutscene>\n";
        return s;
    }();
    return text;
}

void Quiet(int, const char*, void*) {}

void BM_Cutscene_Quellar(benchmark::State& state)
{
    qlr::SetLogSeamSink(Quiet, nullptr);
    CCutscene::SetJobRunner([](BusyJob& job, void* argument) { return job.DoWork(argument); });
    BenchStage stage;
    const std::string& text = Source();
    for (auto _ : state) {
        CCutscene cutscene(&stage, nullptr);
        if (!cutscene.LoadText(text.data(), text.size()) || cutscene.GetData()->actions.size() != 200) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(cutscene.GetData()->actions.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 200);
}

struct PeerAction {
    float start, length;
    unsigned sequence;
};

void BM_Cutscene_Pugixml(benchmark::State& state)
{
    const std::string& text = Source();
    for (auto _ : state) {
        pugi::xml_document doc;
        if (!doc.load_buffer(text.data(), text.size())) {
            state.SkipWithError("pugixml failed");
            break;
        }
        std::vector<PeerAction> actions;
        std::vector<std::pair<float, std::string>> keys;
        unsigned sequence = 0;
        for (pugi::xml_node actor : doc.child("cutscene").child("actors").children("actor")) {
            for (pugi::xml_node track : actor.children("actions")) {
                const bool targets = std::strcmp(track.attribute("type").value(), "CameraTarget") == 0;
                float end = 0.0f;
                for (pugi::xml_node action : track.children("action")) {
                    const float start = static_cast<float>(std::strtod(action.attribute("offset").value(), nullptr) * 0.1) + end;
                    const float length = static_cast<float>(std::strtod(action.attribute("length").value(), nullptr) * 0.1);
                    end = start + length;
                    if (targets) {
                        auto at = std::lower_bound(keys.begin(), keys.end(), start,
                                                   [](const auto& k, float t) { return k.first < t; });
                        if (at == keys.end() || at->first != start)
                            keys.insert(at, {start, action.attribute("target").value()});
                        continue;
                    }
                    PeerAction record{start, length, sequence++};
                    auto at = std::upper_bound(actions.begin(), actions.end(), record, [](const auto& x, const auto& y) {
                        return x.start < y.start || (x.start == y.start && x.sequence < y.sequence);
                    });
                    actions.insert(at, record);
                }
            }
        }
        benchmark::DoNotOptimize(actions.data());
        benchmark::DoNotOptimize(keys.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 200);
}

BENCHMARK(BM_Cutscene_Quellar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Cutscene_Pugixml)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    const std::vector<RatioPair> pairs = {
        {"cutscene file of 200 actions, load + timeline, quellar / pugixml parse + list", "BM_Cutscene_Quellar",
         "BM_Cutscene_Pugixml", 2.0},
    };
    return RunRatioMain(argc, argv, "items_per_second", pairs);
}
