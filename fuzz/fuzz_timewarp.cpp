// Reads arbitrary bytes as a save holding the time warp's record (the
// session's block) and hands what reads to a time warp: a record it refuses
// leaves the warp as it was (off, at speed 1); one it takes has a state of
// 0..5 and a finite factor, elapsed time and duration, and keeps a finite
// factor over the updates that follow.
//
// With QLR_WRITE_SEEDS=<folder> in the environment the program first writes
// its canonical inputs there (the seeds of tests/fuzz/timewarp).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ZeveDed/HUD/TimeWarp.h"
#include "ZeveDed/Session/SaveGameBlocks.h"
#include "fuzz_saved_object.h"
#include "fuzz_seeds.h"

using namespace qlr;

namespace {

const uint kSave = MakeTypeCode('S', 'A', 'V', 'E');
const uint kObject = MakeTypeCode('T', 'W', 'R', 'P');

// A game without screen, sounds or campaign, at a maximum factor of 8.
class QuietHost : public TimeWarpHost {
public:
    float GetMaxFactor() const override { return 8.0f; }
    bool IsLoadingGame() const override { return true; }
    bool IsCarrierRoaming() const override { return true; }
    bool ShowsPadHint() const override { return false; }
    void OnEnterTimeWarp(int, int) override {}
    void OnLeaveTimeWarp(int, int) override {}
    bool GetFeedRect(Rect2D&) const override { return false; }
    unsigned PlaySound(const char*, unsigned, XSoundSource*) override { return 0; }
    void StopSound(unsigned) override {}
    void EndSounds(XSoundSource*) override {}
    IWidgetManager* GetWidgets() const override { return nullptr; }
    Material* FindEffectMaterial() override { return nullptr; }
};

void Check(const TimeWarp& warp)
{
    if (warp.GetState() < 0 || warp.GetState() > 5 || !std::isfinite(warp.GetFactor()) ||
        !std::isfinite(warp.GetElapsed()) || !std::isfinite(warp.GetDuration()))
        __builtin_trap();
}

class WarpReader : public SerializeInputAdapter {
public:
    WarpReader(CInputStream* stream, StaticBuffer* pool) : SerializeInputAdapter(kSave, 1, 0, stream, pool) {}
    void* CreateObject(uint, uint type, const char*) override { return type == kObject ? this : nullptr; }
    void RestoreObject(void* object, uint, const char*) override
    {
        if (!object)
            return;
        TimeWarpController::SavedState state;
        if (!SaveGameBlocks::ReadTimeWarp(*this, state))
            return;
        TimeWarp warp(std::make_unique<QuietHost>());
        if (!warp.Read(state)) {
            if (warp.GetState() != 0 || warp.GetFactor() != 1.0f || warp.GetElapsed() != 0.0f)
                __builtin_trap();
            return;
        }
        Check(warp);
        for (float step : {0.0f, 0.1f, 1.0f, 3.0f}) {
            warp.Update(step);
            Check(warp);
        }
    }
};

std::vector<uint8_t> Record(const TimeWarpController::SavedState& state)
{
    return fuzzsave::SaveWhole(kSave, [&](SerializeOutputAdapter& out) {
        static const int marker = 0;
        out.BeginObject(kObject, "TimeWarp", &marker);
        SaveGameBlocks::WriteTimeWarp(out, state);
        out.EndObject();
    });
}

std::vector<std::vector<uint8_t>> CanonicalInputs()
{
    return {Record({1.0f, 1, 1.5f, 3.0f, 1, false, 3, -1}), Record({8.0f, 5, 0.0f, 0.0f, 0xFFFFFFFFu, true, 0, 1}),
            Record({4.5f, 3, 0.075f, 0.15f, 0, true, -1, -1}), Record({1.0f, 0, 0.2f, 0.5f, 0, false, -1, -1}),
            Record({1.0f, 9, 0.0f, 0.0f, 0, false, -1, -1})};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!SerializeFactory::IsRegistered("TimeWarp"))
        SerializeFactory::Register("TimeWarp", [](uint, const char*) -> void* { return nullptr; });
    static const bool seeded = (fuzz_seeds::WriteSeeds(CanonicalInputs()), true);
    (void)seeded;
    fuzzsave::LoadWhole<WarpReader>(data, size);
    return 0;
}
