#include "qlr_headless_scenes.h"

#include <cstring>
#include <string>

#include "particles/qlr_sprite.h"
#include "resources/qlr_resourcemanager.h"
#include "shell/qlr_log.h"
#include "world/qlr_tracecontact.h"

using namespace qlr;

namespace headless {

// The quay's lamp: the "Lamp" entity of worlds/quay.ent shows the sprite
// its "sprite" key names (read at once, its material one of the quay's);
// the world is drawn for the quay's frame count and every frame files the
// lamp as one instanced mesh of the sprite's material; a line from the
// camera through the lamp meets its quad.
int RunQuaySprites(World* world, EntityData* data, DefaultPipeline* pipeline, Renderer* renderer, int frames)
{
    Entity* lamp = nullptr;
    CStr spriteName;
    for (uint i = 0; i < data->GetNumEntities() && !lamp; ++i) {
        const EntitySource* source = data->GetEntity(i);
        const char* cls = source ? source->GetClass().cstr() : nullptr;
        if (!cls || std::strcmp(cls, "Lamp") != 0)
            continue;
        const std::string name = source->GetName().cstr() ? source->GetName().cstr() : "";
        spriteName = source->GetStringDef(CStr("sprite"), CStr(""));
        for (Entity* e = world->GetNextEntity(nullptr, nullptr); e && !lamp; e = world->GetNextEntity(e, nullptr))
            if (e->GetName() && name == e->GetName())
                lamp = e;
    }
    if (!lamp)
        return Fail("finding the quay's lamp");
    VObjectResource* object =
        g_pResources && spriteName.cstr() && *spriteName.cstr() ? g_pResources->GetVObject(spriteName, 0) : nullptr;
    Sprite* sprite = object && object->HasType(TYPEID_SPRITE) ? static_cast<Sprite*>(object) : nullptr;
    if (!sprite || !sprite->GetFrameMaterial()) {
        if (object)
            object->Release(true);
        return Fail("loading the lamp's sprite");
    }
    lamp->SetFlags(TFL_VISIBLE);
    lamp->SetObject(sprite, "");
    lamp->DirtyFlags(TFL_RELINK);
    lamp->Update();

    int result = 0;
    int single = 0;
    for (int frame = 0; frame < frames && result == 0; ++frame) {
        world->UpdateTimer(1.0 / 60.0, frame / 60.0);
        if (renderer->BeginScene() != 0) {
            result = Fail("beginning a frame of the quay's lamp");
            break;
        }
        renderer->ClearRenderTarget(CLEAR_COLOR | CLEAR_DEPTH | CLEAR_STENCIL, nullptr, QUAY_CLEAR, 1.0f, 0);
        if (!world->Render(pipeline, 0))
            result = Fail("rendering the quay's lamp");
        uint meshes = 0;
        for (uint m = 0; m < pipeline->GetNumMeshes(); ++m) {
            const MeshItem* mesh = pipeline->GetMesh(m);
            meshes += mesh->material == sprite->GetFrameMaterial() && mesh->meshFlags == Sprite::MESH_FLAGS;
        }
        single += meshes == 1 && sprite->GetBatchFrame() == pipeline->GetFrameCount();
        renderer->EndScene();
        renderer->Present();
    }
    // From the camera through the lamp and as far again beyond it.
    const Vector3 eye(0, 0, 40);
    const Vector3 beyond = lamp->GetOrigin() * 2.0f - eye;
    TraceContact contact;
    const bool hit = sprite->TraceLine(lamp, eye, beyond, &contact);
    if (result == 0 && single == frames && hit)
        LogF(0, "quay sprites: %d frames, 1 instanced mesh a frame, trace hit at %.3f: ok", frames,
             double(contact.fraction));
    else if (result == 0)
        result = Fail("drawing and tracing the quay's lamp");
    lamp->SetObject(nullptr, nullptr);
    sprite->Release(true);
    return result;
}

} // namespace headless
