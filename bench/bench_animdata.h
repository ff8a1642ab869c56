// What the animation benchmarks share: their bone names, a temporary data
// folder made the engine's file root, and an animation of random quantised
// keys written with the repository's animation writer.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/qlr_filesystem.h"
#include "files/qlr_ifilesystem.h"
#include "models/anim_writer.h"

namespace bench_animdata {

inline std::string BoneName(int i)
{
    return "bone" + std::to_string(i);
}

// A fresh folder under /tmp (its name from `pattern`, ending in XXXXXX)
// whose "data" folder becomes the engine's current file root; answers the
// folder's path.
inline std::string MakeDataRoot(const char* pattern)
{
    std::string name = pattern;
    const char* root = mkdtemp(name.data());
    if (!root)
        std::abort();
    const std::string folder = root;
    mkdir((folder + "/data").c_str(), 0700);
    qlr::FileSystem* fs = qlr::CreateFileSystem((folder + "/profile").c_str(), false);
    if (!fs || !static_cast<qlr::IFileSystem*>(fs)->Add((folder + "/data").c_str(), 0, "data", 0))
        std::abort();
    fs->SetCurrent();
    return folder;
}

// `bones` channels of `frames` frames, each track with `keys` evenly spaced
// keys of values from a linear congruential sequence started at `seed`.
inline anim_writer::Bytes RandomAnimation(int bones, int frames, int keys, unsigned seed)
{
    namespace aw = anim_writer;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return static_cast<uint16_t>(seed >> 16);
    };
    std::vector<aw::Channel> channels;
    for (int b = 0; b < bones; ++b) {
        aw::Channel c;
        c.name = BoneName(b);
        c.transBase = -10.0f;
        c.transRange = 20.0f;
        c.rotBase = -1.0f;
        c.rotRange = 2.0f;
        c.frames = frames;
        for (int k = 0; k < keys; ++k) {
            const uint16_t t = static_cast<uint16_t>(k * (frames / keys));
            c.trans.times.push_back(t);
            c.trans.quanta.push_back({next(), next(), next()});
            c.rot.times.push_back(t);
            c.rot.quanta.push_back({next(), next(), next(), next()});
        }
        channels.push_back(c);
    }
    return aw::File(channels);
}

} // namespace bench_animdata
