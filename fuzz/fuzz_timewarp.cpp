// The first byte picks the reader. Even: the rest is a save holding the
// time warp's record (the session's block), handed to a time warp: a record
// it refuses leaves the warp as it was (off, at speed 1); one it takes has
// a state of 0..5 and a finite factor, elapsed time and duration, and keeps
// a finite factor over the updates that follow. Odd: the rest is a dialog
// key, resolved to its sound and lip-sync paths over a string table whose
// row of that key carries the same bytes as its "sound" value: a path is
// empty or stays inside the data root (no ".." segment, no leading "/", no
// backslash).
//
// With QLR_WRITE_SEEDS=<folder> in the environment the program first writes
// its canonical inputs there (the seeds of tests/fuzz/timewarp).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Cutscene/DialogFiles.h"
#include "ZeveDed/HUD/TimeWarp.h"
#include "ZeveDed/Session/SaveGameBlocks.h"
#include "fuzz_saved_object.h"
#include "files/qlr_stringtable.h"
#include "fuzz_seeds.h"
#include "widgets/qlr_widgetmanager.h"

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

void CheckPath(const std::string& path)
{
    if (path.find('\\') != std::string::npos || (!path.empty() && path[0] == '/'))
        __builtin_trap();
    const std::string wrapped = "/" + path + "/";
    if (wrapped.find("/../") != std::string::npos)
        __builtin_trap();
}

void ResolveKey(const uint8_t* data, size_t size)
{
    const std::string key(reinterpret_cast<const char*>(data), size);
    if (key.find('\0') != std::string::npos)
        return;
    CheckPath(ResolveDialogSound(key.c_str()));
    CheckPath(ResolveLipsyncFile(key.c_str()));
    StringTable* table = CreateStringTable(false);
    table->AddProperty(BaseVariableDef(DVT_STRING, "sound", nullptr, "editbox", nullptr, "Sound", nullptr));
    const int root = table->AddContainer("root", -1);
    const int group = table->AddContainer(key.c_str(), root);
    if (!key.empty() && group >= 0) {
        const int row = table->AddString(group, key.c_str(), u"Line", nullptr);
        if (row >= 0 && (size & 2))
            table->SetPropertyText(row, table->FindProperty("sound"), key.c_str());
    }
    WidgetManager* widgets = CreateWidgetManager(table, 640, 480);
    CheckPath(ResolveDialogSound(key.c_str()));
    CheckPath(ResolveLipsyncFile(key.c_str()));
    delete widgets;
    ReleaseRef(table);
}

std::vector<uint8_t> Key(const char* key)
{
    std::vector<uint8_t> input{1};
    input.insert(input.end(), key, key + std::char_traits<char>::length(key));
    return input;
}

std::vector<uint8_t> Record(const TimeWarpController::SavedState& state)
{
    return fuzzsave::WithMode(0, fuzzsave::SaveWhole(kSave, [&](SerializeOutputAdapter& out) {
        static const int marker = 0;
        out.BeginObject(kObject, "TimeWarp", &marker);
        SaveGameBlocks::WriteTimeWarp(out, state);
        out.EndObject();
    }));
}

std::vector<std::vector<uint8_t>> CanonicalInputs()
{
    return {Record({1.0f, 1, 1.5f, 3.0f, 1, false, 3, -1}), Record({8.0f, 5, 0.0f, 0.0f, 0xFFFFFFFFu, true, 0, 1}),
            Record({4.5f, 3, 0.075f, 0.15f, 0, true, -1, -1}), Record({1.0f, 0, 0.2f, 0.5f, 0, false, -1, -1}),
            Record({1.0f, 9, 0.0f, 0.0f, 0, false, -1, -1}), Key("intro_a"), Key("../../etc/passwd"),
            Key("voice/line"), Key("/abs")};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!SerializeFactory::IsRegistered("TimeWarp"))
        SerializeFactory::Register("TimeWarp", [](uint, const char*) -> void* { return nullptr; });
    static const bool seeded = (fuzz_seeds::WriteSeeds(CanonicalInputs()), true);
    (void)seeded;
    if (size < 1)
        return 0;
    if (data[0] % 2 == 0)
        fuzzsave::LoadWhole<WarpReader>(data + 1, size - 1);
    else
        ResolveKey(data + 1, size - 1);
    return 0;
}
