// Reads arbitrary bytes as a save of entities: every stored object of type
// "INST" becomes an entity of the root entity class and reads its script
// members and threads, flags, hierarchy references, box, matrix and event
// mask, then the links both ends do not agree on are cut, as after the
// read of a whole save. The entities are then deleted, which walks and
// unlinks every hierarchy link left.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_baseworld.h"

#include "../tests/world/entity_reader.h"

using namespace qlr;

namespace {

struct Setup {
    StaticBuffer* pool = CreateStaticBuffer(1 << 20, 0);
    ScriptContext* context = new ScriptContext(pool);
    EntityClass* cls = new EntityClass(context, "_entity", static_cast<uint>(sizeof(Entity)), nullptr);
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup* setup = new Setup();
    ScriptContext::m_pCurrent = setup->context;
    BaseWorld::m_pCurrent = nullptr;
    IStaticBuffer pool(1 << 16, false);
    CBufferInputStream stream(data, static_cast<int>(size));
    qlr_test::EntityReader in(&stream, &pool, setup->cls);
    if (!in.IsValid())
        return 0;
    in.ReadAll();
    // No record read closes a loop: the walks up the parents and along the
    // siblings end within the number of entities read, and so does the
    // update down the children.
    const size_t limit = in.created.size() + 1;
    for (Entity* entity : in.created) {
        size_t steps = 0;
        for (Entity* a = entity->GetParent(); a; a = a->GetParent()) {
            if (++steps > limit)
                __builtin_trap();
        }
        steps = 0;
        for (Entity* s = entity->GetSibling(); s; s = s->GetSibling()) {
            if (++steps > limit)
                __builtin_trap();
        }
        entity->Update();
    }
    for (Entity* entity : in.created) {
        // A read box and matrix are always finite, the translation inside
        // the world's bounds.
        const AAB& box = entity->GetBBox();
        const Vector3& t = entity->GetOrigin();
        if (!(box.min.x == box.min.x) || !(t.x >= -Entity::MAX_COORD && t.x <= Entity::MAX_COORD))
            __builtin_trap();
        entity->Delete();
    }
    return 0;
}
