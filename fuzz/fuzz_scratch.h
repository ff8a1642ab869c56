// A scratch folder of a fuzz program: "<tag>.<n>.scratch" in the working
// folder (a replay's own, which it empties first), the n-th one the program
// makes, emptied when it is made. Its path is the same on every run, so whatever the program does with the
// paths it builds (lengths, hashes, case folding) repeats from run to run;
// two processes of one program need working folders of their own.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz_scratch {

inline std::string Make(const char* tag)
{
    static int made = 0;
    std::error_code ec;
    const std::filesystem::path folder =
        std::filesystem::current_path(ec) / (std::string(tag) + "." + std::to_string(++made) + ".scratch");
    if (ec)
        std::abort();
    std::filesystem::remove_all(folder, ec);
    if (!std::filesystem::create_directories(folder, ec) || ec)
        std::abort();
    return folder.string();
}

} // namespace fuzz_scratch
