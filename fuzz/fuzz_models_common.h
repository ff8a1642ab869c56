// Set-up shared by the model fuzz programs: a scratch data folder mounted
// in a file system, the string pool, and writing an input as a data file.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/qlr_staticbuffer.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_ifilesystem.h"
#include "fuzz_filesystem.h"
#include "fuzz_scratch.h"

namespace fuzz_models {

inline std::string g_Folder;

inline void Setup(const char* tag)
{
    static bool done = [tag] {
        qlr::g_pStatic = qlr::CreateStaticBuffer(1 << 20, 0);
        g_Folder = fuzz_scratch::Make(tag);
        // The scratch folder goes with the program.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(g_Folder, ec);
        });
        const std::string data = g_Folder + "/data";
        mkdir(data.c_str(), 0700);
        mkdir((data + "/anm").c_str(), 0700);
        qlr::FileSystem* fs = fuzz_fs::Make(g_Folder + "/profile");
        if (!fs || !static_cast<qlr::IFileSystem*>(fs)->Add(data.c_str(), 0, "data", 0))
            std::abort();
        fs->SetCurrent();
        return true;
    }();
    (void)done;
}

inline void WriteInput(const char* name, const void* data, size_t size)
{
    const std::string path = g_Folder + "/data/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    if (size)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
}

} // namespace fuzz_models
