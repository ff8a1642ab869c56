#include "ZeveDed/Shell/Versions.h"

#include <cstdio>

#include "core/qlr_logseam.h"

namespace {
constexpr SaveVersion OLDEST{1, 1, 27};
constexpr SaveVersion NEWEST{1, 5, 26};

int Compare(int major, int minor, int build, const SaveVersion& v)
{
    if (major != v.major)
        return major < v.major ? -1 : 1;
    if (minor != v.minor)
        return minor < v.minor ? -1 : 1;
    if (build != v.build)
        return build < v.build ? -1 : 1;
    return 0;
}
} // namespace

const char* GetVersion()
{
    return "1.5.0026";
}

bool CheckSaveVersion(int major, int minor, int build)
{
    if (Compare(major, minor, build, OLDEST) < 0) {
        qlr::LogSeamF(4, "!!! Save version too old to be loaded (%d.%d.%04d). Oldest supported version is %d.%d.%04d",
                      major, minor, build, OLDEST.major, OLDEST.minor, OLDEST.build);
        return false;
    }
    if (Compare(major, minor, build, NEWEST) > 0) {
        qlr::LogSeamF(4, "!!! Save version newer than current executable (%d.%d.%04d). Supported version up to "
                         "%d.%d.%04d",
                      major, minor, build, NEWEST.major, NEWEST.minor, NEWEST.build);
        return false;
    }
    return true;
}

bool SetSaveVersion(const char* text, SaveVersion& version)
{
    int major = 0, minor = 0, build = 0;
    if (!text || std::sscanf(text, "%d.%d.%d", &major, &minor, &build) != 3) {
        qlr::LogSeamF(4, "!!! Save version unreadable (%s)", text ? text : "");
        return false;
    }
    version = SaveVersion{major, minor, build};
    return CheckSaveVersion(major, minor, build);
}
