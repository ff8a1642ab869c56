// Reads arbitrary bytes as a binary animation file into an animation that
// holds a good animation first. A refused file must leave that animation as
// it was; an accepted one is sampled over every channel and frame.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "models/qlr_animation.h"
#include "models/qlr_animationsystem.h"

using namespace qlr;

namespace {

void Put(std::vector<unsigned char>& b, std::initializer_list<unsigned> bytes)
{
    for (unsigned v : bytes)
        b.push_back(static_cast<unsigned char>(v));
}

// "FORM" "ANIM" with one "SET4" of one channel "spine", two keys a track.
std::vector<unsigned char> Good()
{
    std::vector<unsigned char> head;
    const char name[32] = "spine";
    head.insert(head.end(), name, name + 32);
    Put(head, {0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x40, 0, 0, 0, 0, 0, 0, 0, 0}); // translation 1 + 4, scale
    Put(head, {0, 0, 0x80, 0xBF, 0, 0, 0, 0x40});                           // rotation -1 + 2
    Put(head, {9, 0, 2, 0, 0, 0, 2, 0});                                    // frames, key counts
    std::vector<unsigned char> data;
    Put(data, {0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    Put(data, {0, 0, 8, 0, 0, 0x80, 0, 0x80, 0, 0x80, 0xFF, 0xFF, 0, 0x80, 0, 0x80, 0, 0x80, 0xFF, 0xFF});
    auto hunk = [](const char* id, const std::vector<unsigned char>& body) {
        std::vector<unsigned char> h(id, id + 4);
        const size_t n = body.size();
        Put(h, {unsigned(n >> 24) & 0xFF, unsigned(n >> 16) & 0xFF, unsigned(n >> 8) & 0xFF, unsigned(n) & 0xFF});
        h.insert(h.end(), body.begin(), body.end());
        return h;
    };
    std::vector<unsigned char> set = hunk("HEAD", head);
    std::vector<unsigned char> d = hunk("DATA", data);
    set.insert(set.end(), d.begin(), d.end());
    std::vector<unsigned char> form{'A', 'N', 'I', 'M'};
    std::vector<unsigned char> s4 = hunk("SET4", set);
    form.insert(form.end(), s4.begin(), s4.end());
    return hunk("FORM", form);
}

AnimationSystem* System()
{
    static AnimationSystem* system = [] {
        g_pStatic = CreateStaticBuffer(1 << 16, 0);
        auto* s = new AnimationSystem();
        s->SetCurrent();
        s->FindOrCreateBone(g_pStatic->AddString("spine"));
        return s;
    }();
    return system;
}

bool Read(Animation& animation, const void* data, size_t size)
{
    CBufferInputStream stream(data, static_cast<int>(size));
    return animation.Load(&stream);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    System();
    if (size > (1u << 20))
        return 0;
    static const std::vector<unsigned char> good = Good();
    Animation animation;
    if (!Read(animation, good.data(), good.size()))
        __builtin_trap();
    const uint frames = animation.GetNumFrames();
    const uint channels = animation.GetNumChannels();
    const uint bytes = animation.GetDataSize();
    const int stat = MemoryManager::GetUsage(MEMUSAGE_ANIMATIONS);
    if (!Read(animation, data, size)) {
        if (animation.GetNumFrames() != frames || animation.GetNumChannels() != channels ||
            animation.GetDataSize() != bytes || MemoryManager::GetUsage(MEMUSAGE_ANIMATIONS) != stat)
            __builtin_trap();
        return 0;
    }
    QKey key;
    const uint last = animation.GetNumFrames() < 300 ? animation.GetNumFrames() : 300;
    for (uint c = 0; c < animation.GetNumChannels(); ++c) {
        const Animation::Channel* channel = animation.GetChannelAt(c);
        UnpackInfo hint;
        for (uint f = 0; f <= last; ++f)
            channel->Keyframe(key, static_cast<int>(f), static_cast<int>(f + 1), static_cast<float>(f) + 0.5f, hint);
        channel->Keyframe(key, 3, 1, 2.0f); // enclosing frames given the wrong way round
        channel->FirstKeyframe(key);
        channel->LastKeyframe(key);
    }
    return 0;
}
