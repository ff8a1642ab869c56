// The lip-sync player's name lookups against std::unordered_map over the
// same keys: the phoneme map (names without case: the player keys a phoneme
// by its folded name packed into a word, std's map hashes and compares the
// text with the engine's functions without case) and the morph targets of
// the face (names with case: the player's sorted list searched by halving,
// std's map hashing the text).
// Each pass looks up every channel name of a line. Beside the pairs, one
// evaluation of a line of 40 channels on the face is timed alone.
#include <benchmark/benchmark.h>

#include "bench_common.h"
#include "bench_nocasehash.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/Characters/LipsyncPlayer.h"
#include "game/face_stage.h"
#include "resources/lipsync_form.h"
#include "resources/qlr_lipsyncdef.h"

using namespace qlr;

namespace {

const std::vector<std::string> kMorphs = {"aa", "ao", "eh", "l", "m", "n", "r", "w", "y", "x", "blink", "smile"};

// Phonemes as a line's channels name them, some in another case.
const std::vector<const char*> kPhonemes = {
    "AA", "AH", "h",  "AO", "AW", "OW", "OY", "UH", "UW", "EH", "AE", "IH", "AY", "l",  "f",  "v",  "m",
    "b",  "p",  "n",  "NG", "DH", "d",  "g",  "t",  "TH", "z",  "s",  "k",  "r",  "ER", "w",  "CH", "j",
    "SH", "ZH", "y",  "IY", "EY", "x",  "aa", "ah", "ow", "th"};

struct Bench {
    face_stage::FaceStage* stage = nullptr;
    game::LipsyncPlayer player;
    std::unordered_map<const char*, int, NoCaseHash, NoCaseEqual> phonemes;
    std::unordered_map<std::string_view, int> morphs;
    std::vector<const char*> morphKeys;

    Bench()
    {
        stage = new face_stage::FaceStage();
        if (!stage->Show(face_stage::FaceModel({"Layer1", "head"}, kMorphs)) || !player.Bind(stage->entity))
            std::abort();
        // The peer's maps hold what the player's do.
        for (const char* p : kPhonemes)
            if (player.FindPhoneme(p) >= 0)
                phonemes.emplace(p, player.FindPhoneme(p));
        for (unsigned e = 0; e < player.GetNumMorphs(); ++e) {
            morphs.emplace(player.GetMorphName(e), static_cast<int>(e));
            morphKeys.push_back(player.GetMorphName(e));
        }
        // A line of 40 channels, 50 keys of 20 ms each.
        std::vector<std::pair<std::string, unsigned>> records;
        std::vector<lipsync_form::Key> keys;
        for (unsigned c = 0; c < 40; ++c) {
            records.emplace_back(kPhonemes[c], 50u);
            for (unsigned k = 0; k < 50; ++k)
                keys.push_back({k * 20, k * 20 + 20, static_cast<float>((k + c) % 7) / 7.0f});
        }
        lipsync_form::IffWriter form;
        form.Hunk("CHAN", lipsync_form::IffWriter::Channels(records));
        form.Hunk("KEYS", lipsync_form::IffWriter::Keys(keys));
        const std::vector<unsigned char> bytes = form.Form();
        auto* def = new LipsyncDef();
        CBufferInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
        if (!def->Load(&stream))
            std::abort();
        def->SetName("sounds/bench.anno");
        stage->manager->AddVObject(def);
        if (!player.Play("sounds/bench.anno", false, true, true))
            std::abort();
    }
};

Bench& TheBench()
{
    static Bench* bench = new Bench();
    bench->stage->MakeCurrent();
    return *bench;
}

void BM_PhonemeOurs(benchmark::State& state)
{
    Bench& b = TheBench();
    for (auto _ : state)
        for (const char* p : kPhonemes)
            benchmark::DoNotOptimize(b.player.FindPhoneme(p));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPhonemes.size()));
}

void BM_PhonemeStd(benchmark::State& state)
{
    Bench& b = TheBench();
    for (auto _ : state)
        for (const char* p : kPhonemes) {
            auto it = b.phonemes.find(p);
            benchmark::DoNotOptimize(it == b.phonemes.end() ? -1 : it->second);
        }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPhonemes.size()));
}

void BM_MorphOurs(benchmark::State& state)
{
    Bench& b = TheBench();
    for (auto _ : state)
        for (const char* m : b.morphKeys)
            benchmark::DoNotOptimize(b.player.FindMorph(m));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * b.morphKeys.size()));
}

void BM_MorphStd(benchmark::State& state)
{
    Bench& b = TheBench();
    for (auto _ : state)
        for (const char* m : b.morphKeys) {
            auto it = b.morphs.find(std::string_view(m));
            benchmark::DoNotOptimize(it == b.morphs.end() ? -1 : it->second);
        }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * b.morphKeys.size()));
}

// One evaluation of the 40 channels, the time walking forward through the
// line and back to its start.
void BM_Evaluate40(benchmark::State& state)
{
    Bench& b = TheBench();
    float t = 0.0f;
    for (auto _ : state) {
        b.player.Evaluate(t);
        t = t >= 1000.0f ? 0.0f : t + 7.0f;
    }
}

} // namespace

BENCHMARK(BM_PhonemeOurs);
BENCHMARK(BM_PhonemeStd);
BENCHMARK(BM_MorphOurs);
BENCHMARK(BM_MorphStd);
BENCHMARK(BM_Evaluate40)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    KeepFreedMemory();
    const std::vector<RatioPair> pairs = {
        {"phoneme find (names without case), player / std::unordered_map", "BM_PhonemeOurs", "BM_PhonemeStd", 1.0},
        {"morph find (names with case), player / std::unordered_map", "BM_MorphOurs", "BM_MorphStd", 1.0},
    };
    return RunRatioMain(argc, argv, "items_per_second", pairs);
}
