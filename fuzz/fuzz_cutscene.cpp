// Reads arbitrary bytes as a cutscene: the first line is the command line,
// the rest the cutscene file. The file loads (or fails, leaving nothing),
// then the cutscene plays as a main or an ingame cutscene with that command
// line, seeks, adds a dialog, finishes and unloads. Checked: the actions
// stay sorted by start and creation, the camera-target keys by time, the
// current time stays within the run, every fade lies in [0, 1], and the
// unload releases every animation.
//
// With QLR_WRITE_SEEDS=<folder> in the environment the program first writes
// its canonical inputs there.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ZeveDed/Cutscene/CCutscene.h"
#include "ZeveDed/Shell/BusyJob.h"
#include "core/qlr_logseam.h"
#include "fuzz_seeds.h"
#include "math/qlr_matrix.h"
#include "support/null_cutscene_stage.h"

namespace {

void Quiet(int, const char*, void*) {}

// A stage of two actors ("Hero", "Villain") and the point; animations are
// never found, every other order is taken and counted.
class FuzzStage : public NullCutsceneStage {
public:
    qlr::Entity* GetStageEntity() override { return At(0); }
    qlr::Entity* FindActor(const char* name) override
    {
        if (std::strcmp(name, "cutscene") == 0)
            return At(0);
        if (std::strcmp(name, "Hero") == 0)
            return At(1);
        if (std::strcmp(name, "Villain") == 0)
            return At(2);
        return nullptr;
    }
    bool FindTargetPosition(const std::string&, float out[3]) override
    {
        out[0] = out[1] = out[2] = 1.0f;
        return true;
    }
    int PlayDialog(const std::string&, qlr::Entity*, int, int, float, bool) override { return ++sounds; }
    bool IsDialogPlaying(int sound) const override { return sound % 2 == 0; }
    int PlaySound(const char*, unsigned, qlr::Entity*, int) override { return ++sounds; }
    float GetFade() const override { return fade; }
    void SetFade(float value) override
    {
        if (!(value >= 0.0f && value <= 1.0f))
            __builtin_trap();
        fade = value;
    }
    void GetScreenSize(int& width, int& height) const override
    {
        width = 1280;
        height = 1024;
    }

    int sounds = 0;
    float fade = 0.0f;

private:
    qlr::Entity* At(int i) { return reinterpret_cast<qlr::Entity*>(&m_addresses[i]); }
    char m_addresses[4] = {};
};

void CheckOrder(const CutsceneData& data)
{
    for (std::size_t i = 1; i < data.actions.size(); ++i) {
        const CutsceneAction& a = *data.actions[i - 1];
        const CutsceneAction& b = *data.actions[i];
        if (a.start > b.start || (a.start == b.start && a.sequence > b.sequence))
            __builtin_trap();
    }
    for (std::size_t i = 1; i < data.targetKeys.size(); ++i)
        if (!(data.targetKeys[i - 1].time < data.targetKeys[i].time))
            __builtin_trap();
}

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

void WriteSeeds()
{
    fuzz_seeds::WriteSeeds(
        {Bytes("-adddialog Hero 50 intro_2 0 -stopafterdialogs\n"
               "<cutscene StartTime=\"1000\" EndTime=\"5000\" FadeInTime=\"3000\" FadeOutTime=\"500\">"
               "<resources><resgroup type=\"dialog\"><dialog data=\"intro_1\"/></resgroup>"
               "<resgroup type=\"sound\"><sound data=\"boom\"/></resgroup>"
               "<resgroup type=\"anim\"><anim data=\"anm/walk.anm\"/><anim data=\"cam.xanm\"/></resgroup></resources>"
               "<actors><actor name=\"Hero\"><actions type=\"anim\"><action offset=\"0\" length=\"1000\" fps=\"30\" "
               "blendout=\"2\" index=\"0\" deadframes=\"1,2\"/></actions>"
               "<actions type=\"dialog\"><action offset=\"500\" length=\"1000\" index=\"0\" overtime=\"20\"/></actions>"
               "<actions type=\"sound\"><action length=\"10\" index=\"0\"/></actions></actor>"
               "<actor name=\"cutscene\"><actions type=\"camera\" enabled=\"false\"><action animindex=\"1\"/></actions>"
               "<actions type=\"CameraTarget\"><action offset=\"100\" target=\"Hero\"/>"
               "<action offset=\"0\" target=\"$this\"/></actions></actor>"
               "<actor name=\"Villain\"><actions type=\"CameraTarget\"><action offset=\"100\" target=\"Hero\"/>"
               "</actions></actor></actors></cutscene>"),
         Bytes("-endtime 300\n<cutscene EndTime=\"9000\"><resources/><actors><actor name=\"Hero\">"
               "<actions type=\"walk\"><action/></actions></actor></actors></cutscene>"),
         Bytes("\n<scene/>")},
        ".txt");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool seeded = (WriteSeeds(), true);
    (void)seeded;
    // The parse runs in place: a busy job's thread and its loading-screen
    // passes would take most of each input's time.
    CCutscene::SetJobRunner([](BusyJob& job, void* argument) { return job.DoWork(argument); });
    if (size > (1u << 16))
        return 0;
    qlr::SetLogSeamSink(Quiet, nullptr);
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    const std::string commandLine = input.substr(0, newline == std::string::npos ? 0 : newline);
    const std::string file = newline == std::string::npos ? input : input.substr(newline + 1);
    if (commandLine.find('\0') != std::string::npos)
        return 0;

    FuzzStage stage;
    {
        CCutscene cutscene(&stage, nullptr);
        const bool main = size % 2 == 0;
        cutscene.SetFlag(CCutscene::MAIN, main);
        const bool loaded = cutscene.LoadText(file.data(), file.size());
        if (!cutscene.IsLoaded())
            __builtin_trap();
        if (!loaded) {
            if (!cutscene.GetData()->actions.empty() || !cutscene.GetData()->animations.empty())
                __builtin_trap();
            return 0;
        }
        CheckOrder(*cutscene.GetData());
        cutscene.SetCommandLine(commandLine.c_str());
        cutscene.Play(0, 0, !main, static_cast<int>(size % 3), false);
        cutscene.Begin();
        CheckOrder(*cutscene.GetData());
        const float end = cutscene.GetData()->endTime;
        for (int step = 0; step < 8 && cutscene.IsPlaying(); ++step) {
            const float now = cutscene.Process(0.37f * static_cast<float>(step));
            if (std::isfinite(end) && now > end && cutscene.GetData()->loopMode != 1)
                __builtin_trap();
            if (!(cutscene.FadeAt(now) <= 1.0f))
                __builtin_trap();
        }
        cutscene.Seek(cutscene.GetData()->startTime, 0, 1);
        cutscene.Finish();
        cutscene.AddDialogAction("Hero", 10.0f, "late", 1.0f);
        CheckOrder(*cutscene.GetData());
        cutscene.Unload();
        if (cutscene.HasData() || cutscene.IsLoaded())
            __builtin_trap();
    }
    return 0;
}
