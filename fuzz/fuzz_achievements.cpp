// Reads arbitrary bytes as an achievements file, with the states' part
// (the first byte odd) or without: a refused file leaves every state as it
// was, an accepted one changes only the achieved marks of known IDs.
//
// With QLR_WRITE_SEEDS=<folder> in the environment the program first writes
// its canonical inputs there (the seeds of tests/fuzz/achievements).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ZeveDed/Shell/VHAchievements.h"
#include "common/qlr_memorybuffer.h"
#include "core/qlr_logseam.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_ifilesystem.h"

using namespace qlr;

namespace {

void Quiet(int, const char*, void*) {}

std::vector<AchievementDefinition> Definitions()
{
    return {{1, "A", "#a", "", "", 1, false, 1}, {2, "B", "#b", "", "", 2, true, 2}, {40, "C", "#c", "", "", 3, false, 3}};
}

VHAchievements* Make()
{
    auto* achievements = new VHAchievements();
    achievements->LoadDefinitions(Definitions(), [](const AchievementDefinition&) { return true; });
    achievements->SetVersionSource([] { return 3; });
    return achievements;
}

void WriteSeeds()
{
    const char* folder = std::getenv("QLR_WRITE_SEEDS");
    if (!folder)
        return;
    const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "achievements_seeds";
    std::filesystem::create_directories(scratch);
    FileSystem* fs = CreateFileSystem((scratch / "profile").c_str(), false);
    static_cast<IFileSystem*>(fs)->Add(scratch.c_str(), 0, "saves", 1001);
    VHAchievements* achievements = Make();
    achievements->SelectProfile("Seed");
    achievements->Achieve(2);
    achievements->Save(false);
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen((scratch / "achievements.achv").c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF)
            bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
    }
    delete achievements;
    delete fs;
    std::filesystem::remove_all(scratch);
    int n = 0;
    for (uint8_t mode : {1, 0}) {
        std::vector<uint8_t> input = {mode};
        input.insert(input.end(), bytes.begin(), bytes.end());
        const std::string path = std::string(folder) + "/canonical" + std::to_string(n++) + ".bin";
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(input.data(), 1, input.size(), f);
            std::fclose(f);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static VHAchievements* achievements = [] {
        SetLogSeamSink(&Quiet, nullptr, nullptr);
        return Make();
    }();
    static const bool seeded = (WriteSeeds(), true);
    (void)seeded;
    if (size == 0)
        return 0;
    achievements->Reset();
    achievements->Achieve(40);
    const auto before = achievements->GetStates();
    MemoryBuffer file(static_cast<uint>(size));
    file.Write(data + 1, static_cast<uint>(size - 1));
    const bool read = achievements->ReadBytes(file, (data[0] & 1) != 0);
    const auto& after = achievements->GetStates();
    if (after.size() != before.size())
        __builtin_trap();
    for (const auto& [id, state] : before) {
        const AchievementState& now = after.at(id);
        if (!read && (now.achieved != state.achieved || now.stored != state.stored))
            __builtin_trap();
    }
    return 0;
}
