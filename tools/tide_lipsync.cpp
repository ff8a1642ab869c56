// Speaks one line on the character stub: a writer-made character model with
// the soldier's nodes and the face's morph targets, shown on an entity of
// the game's root class. Its lip-sync player binds to the face, requests
// "sounds/hello.anno" of the data folder in the background, waits for the
// loader and advances the line frame by frame, and prints the weights of the
// morph targets it evaluated at 200 ms. Exits 1 when the face does not bind,
// the line cannot be had, or no morph target moved.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "ZeveDed/Entities/Interactive/Units/Characters/LipsyncPlayer.h"
#include "core/qlr_thread.h"
#include "core/qlr_timer.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_ifilesystem.h"
#include "game/face_stage.h"
#include "models/qlr_meshanimatedinstance.h"

namespace {

const char* const kLine = "sounds/hello.anno";

int Fail(const char* what)
{
    std::fprintf(stderr, "tide_lipsync: %s\n", what);
    return 1;
}

} // namespace

int main()
{
    qlr::Timer::Init();
    qlr::SetMainThread();
    qlr::g_pStatic = qlr::CreateStaticBuffer(1 << 20, 0);
    char profile[] = "/tmp/tide_lipsyncXXXXXX";
    if (!mkdtemp(profile))
        return Fail("no scratch folder");
    struct Scratch {
        std::string path;
        ~Scratch()
        {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } scratch{profile};
    qlr::FileSystem* fs = qlr::CreateFileSystem(profile, false);
    if (!fs || !static_cast<qlr::IFileSystem*>(fs)->Add(QLR_DATA_DIR, 0, "data", 0))
        return Fail("cannot mount the data folder");
    fs->SetCurrent();

    face_stage::FaceStage stage;
    if (!stage.Show(face_stage::FaceModel({"Layer1", "spine", "spine2", "spine3", "neck", "head"},
                                          {"aa", "ao", "eh", "l", "m", "n", "r", "w", "y", "x", "blink"})))
        return Fail("the character stub's model");
    game::LipsyncPlayer player;
    if (!player.Bind(stage.entity))
        return Fail("the character stub's face does not bind");
    if (!player.Play(kLine, true, true, false))
        return Fail("the line cannot be had");

    // The owner's clock: 50 ms frames, the loader's work applied each frame,
    // until the evaluation at 200 ms.
    const auto* face = qlr::MeshObjectAnimatedInstance::SafeCast(stage.entity->GetInstance());
    const auto* mesh = dynamic_cast<const qlr::MeshObject*>(face->GetVObject());
    int frames = 0;
    float evaluated = 0.0f;
    while (frames < 400 && player.IsPlaying()) {
        stage.manager->Update(qlr::Timer::GetTicks(), 15);
        const bool ready = player.GetLength() > 0.0f;
        player.Advance(0.05f);
        ++frames;
        if (!ready) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        evaluated += 50.0f;
        if (evaluated >= 200.0f)
            break;
    }
    std::string weights;
    unsigned moved = 0;
    for (qlr::uint i = 0; i < mesh->GetMorphCount(); ++i) {
        const float w = face->GetMorphWeight(i);
        if (w == 0.0f)
            continue;
        ++moved;
        char text[64];
        std::snprintf(text, sizeof text, " %s %.3f", mesh->GetMorphName(i), w);
        weights += text;
    }
    std::printf("lipsync %s on the character stub: length %.1f, %u of %u morph targets at 200 ms:%s\n", kLine,
                player.GetLength(), moved, mesh->GetMorphCount(), weights.c_str());
    player.Reset();
    return moved > 0 ? 0 : 1;
}
