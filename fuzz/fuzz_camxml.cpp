// Reads arbitrary text as an XML camera animation: either an animation
// with a camera channel of frame count + 1 keys, or null.
#include <cstddef>
#include <cstdint>

#include "fuzz_models_common.h"
#include "models/qlr_animationsystem.h"
#include "models/qlr_cutscene.h"

using namespace qlr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_models::Setup("fuzz_camxml");
    if (size > (1u << 16))
        return 0;
    static const char kSkeletons[] = "<skeletons><skeleton name='Cam'><bone name='camera' index='0'/></skeleton></skeletons>";
    fuzz_models::WriteInput("anm/skeletons.xml", kSkeletons, sizeof kSkeletons - 1);
    fuzz_models::WriteInput("cam.xml", data, size);
    const int stat = MemoryManager::GetUsage(MEMUSAGE_ANIMATIONS);
    {
        AnimationSystem system;
        system.SetCurrent();
        if (!system.LoadSkeletons("anm/skeletons.xml"))
            __builtin_trap();
        if (Animation* anim = CreateAnimationFromXML("cam.xml")) {
            if (anim->GetNumChannels() != 1 || anim->GetNumFrames() > 65535)
                __builtin_trap();
            const Animation::Keys& t = anim->GetChannel(0)->GetTrans();
            if (t.count > 1 && t.count != anim->GetNumFrames() + 1)
                __builtin_trap();
            anim->Release();
        }
    }
    if (MemoryManager::GetUsage(MEMUSAGE_ANIMATIONS) != stat)
        __builtin_trap();
    return 0;
}
