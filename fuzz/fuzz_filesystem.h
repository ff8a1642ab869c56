// The file system of a fuzz program, made current: the POSIX one, reading
// its pages on the thread that asks for them. With a reader thread, whether
// the reader or the asking thread gets to a queued read first varies from
// run to run, and with it the code that runs: a replay would not repeat.
#pragma once
#include <string>

#include "files/qlr_ifilesystemposix.h"

namespace fuzz_fs {

inline qlr::IFileSystemPosix* Make(const std::string& profile, int cachePages = qlr::IFileSystem::NUM_CACHE_PAGES)
{
    auto* fs = new qlr::IFileSystemPosix(profile.c_str(), false, cachePages,
                                         qlr::IFileSystemPosix::PageReads::Caller);
    fs->SetCurrent();
    return fs;
}

} // namespace fuzz_fs
