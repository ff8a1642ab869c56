#include "world/qlr_rttexturesource.h"

#include <mutex>
#include <set>

namespace qlr {

namespace {

struct LiveSources {
    std::mutex mutex;
    std::set<const RTTextureSource*> sources;
};

LiveSources& Live()
{
    // Kept until the program ends: sources may outlive static destruction.
    static LiveSources* live = new LiveSources();
    return *live;
}

} // namespace

RTTextureSource::RTTextureSource()
{
    LiveSources& live = Live();
    std::lock_guard<std::mutex> lock(live.mutex);
    live.sources.insert(this);
}

RTTextureSource::~RTTextureSource()
{
    LiveSources& live = Live();
    std::lock_guard<std::mutex> lock(live.mutex);
    live.sources.erase(this);
}

bool RTTextureSource::IsLive(const RTTextureSource* source, uint serial)
{
    if (!source)
        return false;
    LiveSources& live = Live();
    std::lock_guard<std::mutex> lock(live.mutex);
    return live.sources.count(source) != 0 && source->GetSourceSerial() == serial;
}

} // namespace qlr
