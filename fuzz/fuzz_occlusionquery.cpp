// Reads arbitrary bytes as the saved form of an occlusion query (the bytes
// are the data of the one object of an otherwise whole save). Whatever the
// bytes, no slot may come back issued or outside the three states, a read
// that failed must leave the query as it was made, and the query must write
// its 338-byte form again.
#include <cstddef>
#include <cstdint>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "fuzz_saved_object.h"
#include "world/qlr_occlusionquery.h"

using namespace qlr;

namespace {

const uint kSave = MakeTypeCode('S', 'A', 'V', 'E');
const uint kQuery = MakeTypeCode('O', 'C', 'C', 'Q');

class Reader : public SerializeInputAdapter {
public:
    Reader(CInputStream* stream, StaticBuffer* pool, OcclusionQuery* query)
        : SerializeInputAdapter(kSave, 1, 0, stream, pool), m_pQuery(query)
    {
    }
    void* CreateObject(uint, uint, const char*) override { return m_pQuery; }
    void RestoreObject(void* object, uint, const char*) override
    {
        if (object)
            static_cast<OcclusionQuery*>(object)->Serialize(static_cast<SerializeInputAdapter&>(*this));
    }

private:
    OcclusionQuery* m_pQuery;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryBuffer save;
    if (!fuzzsave::WrapAsSavedObject(save, kSave, kQuery, "OcclusionQuery", data, size))
        return 0;
    save.Seek(0);

    OcclusionQuery* query = OcclusionQuery::CreateForLoad();
    if (!query)
        return 0;
    const Vector3 position = query->GetPosition();
    const float size0 = query->GetSize();
    CMemoryInputStream input(&save);
    IStaticBuffer pool(1 << 12, false);
    Reader reader(&input, &pool, query);
    if (!reader.IsValid() || !reader.CreateAllObjects())
        __builtin_trap();
    reader.RestoreAllObjects();

    for (uint v = 0; v < OcclusionQuery::NUM_VIEWS; ++v) {
        const OcclusionQuery::Slot& slot = query->GetSlot(v);
        if (slot.state != OcclusionQuery::STATE_IDLE && slot.state != OcclusionQuery::STATE_REQUESTED)
            __builtin_trap();
        if (slot.query)
            __builtin_trap();
        if (reader.HasReadError() && (slot.state != OcclusionQuery::STATE_IDLE || slot.result != -1))
            __builtin_trap();
    }
    if (reader.HasReadError() && (query->GetSize() != size0 || !(query->GetPosition() == position)))
        __builtin_trap();

    MemoryBuffer again;
    {
        CMemoryOutputStream stream(&again);
        SerializeOutputAdapter out(kSave, 1, 0, &stream);
        out.BeginObject(kQuery, "OcclusionQuery", query);
        const uint start = again.GetSize();
        query->Serialize(out);
        if (again.GetSize() - start != OcclusionQuery::SAVED_SIZE)
            __builtin_trap();
        out.EndObject();
        out.Close();
    }
    query->Destroy();
    return 0;
}
