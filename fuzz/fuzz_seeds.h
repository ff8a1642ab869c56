// Writing a fuzz program's canonical inputs as seed files: with
// QLR_WRITE_SEEDS=<folder> in the environment, each input becomes
// "<folder>/canonical<n><extension>"; without it nothing is written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzz_seeds {

inline void WriteSeeds(const std::vector<std::vector<uint8_t>>& inputs, const char* extension = ".bin")
{
    const char* folder = std::getenv("QLR_WRITE_SEEDS");
    if (!folder)
        return;
    int n = 0;
    for (const std::vector<uint8_t>& input : inputs) {
        const std::string path = std::string(folder) + "/canonical" + std::to_string(n++) + extension;
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(input.data(), 1, input.size(), f);
            std::fclose(f);
        }
    }
}

} // namespace fuzz_seeds
