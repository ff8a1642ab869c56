// Reads arbitrary text as one of the animation system's files; the first
// byte picks the reader: pivots, skeletons, bone groups, set definitions or
// an animation set (over a fixed definition). A reader that refuses its file
// must leave what it fills as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_ifilesystem.h"
#include "models/qlr_animationsystem.h"
#include "models/qlr_animset.h"
#include "fuzz_filesystem.h"
#include "fuzz_scratch.h"

using namespace qlr;

namespace {

std::string g_Folder;

void Setup()
{
    static bool done = [] {
        g_pStatic = CreateStaticBuffer(1 << 20, 0);
        g_Folder = fuzz_scratch::Make("fuzz_animdefs");
        const std::string data = g_Folder + "/data";
        mkdir(data.c_str(), 0700);
        FileSystem* fs = fuzz_fs::Make(g_Folder + "/profile");
        if (!fs || !static_cast<IFileSystem*>(fs)->Add(data.c_str(), 0, "data", 0))
            std::abort();
        fs->SetCurrent();
        return true;
    }();
    (void)done;
}

void WriteInput(const char* name, const uint8_t* data, size_t size)
{
    const std::string path = g_Folder + "/data/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    if (size)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
}

const char kDefs[] = "<defs><setdef name='Base'><attributes><attribute name='speed' type='float'/></attributes>"
                     "<actions><action name='Step' handler='script' param='int'/></actions>"
                     "<anm id='walk'/><anm id='idle'/></setdef></defs>";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Setup();
    if (size < 1 || size > (1u << 16))
        return 0;
    const int stat = MemoryManager::GetUsage(MEMUSAGE_ANIMATIONS);
    {
        AnimationSystem system;
        system.SetCurrent();
        switch (data[0] % 5) {
        case 0:
            WriteInput("in.xml", data + 1, size - 1);
            if (!system.LoadPivots("in.xml") && system.GetPivotIndex("x") != 0xFFFFFFFFu)
                __builtin_trap();
            break;
        case 1: {
            WriteInput("in.xml", data + 1, size - 1);
            if (!system.LoadSkeletons("in.xml") && (system.GetNumBones() || system.GetNumSkeletons()))
                __builtin_trap();
            for (uint i = 0; i < system.GetNumBones(); ++i)
                if (system.GetBoneExternIndex(i) != 0xFFFFFFFFu && system.GetBoneExternIndex(i) >= MAX_BONES)
                    __builtin_trap();
            break;
        }
        case 2:
            WriteInput("in.xml", data + 1, size - 1);
            if (!system.LoadBoneGroups("in.xml"))
                __builtin_trap();
            break;
        case 3:
            WriteInput("in.xml", data + 1, size - 1);
            if (!system.LoadAnimsetDefinitions("in.xml"))
                __builtin_trap();
            break;
        default: {
            WriteInput("defs.xml", reinterpret_cast<const uint8_t*>(kDefs), sizeof(kDefs) - 1);
            if (!system.LoadAnimsetDefinitions("defs.xml"))
                __builtin_trap();
            AnimsetDef* base = system.GetAnimsetDef("Base");
            if (!base)
                __builtin_trap();
            {
                Animset set(base, nullptr);
                CBufferInputStream stream(data + 1, static_cast<int>(size - 1));
                if (!set.Load(&stream) && set.GetAnimsetDef() && set.GetAnimsetDef() != base)
                    __builtin_trap();
                if (set.GetAnimsetDef())
                    set.GetNumAnims("walk");
            }
            base->Release();
            break;
        }
        }
    }
    if (MemoryManager::GetUsage(MEMUSAGE_ANIMATIONS) != stat)
        __builtin_trap();
    return 0;
}
