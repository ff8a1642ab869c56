#include "widgets/qlr_textscratch.h"

#include "common/qlr_memory.h"

namespace qlr {

TextScratch& TextScratch::Get()
{
    static TextScratch* s_pScratch = [] {
        auto* scratch = new TextScratch();
        MemoryManager::RegisterFlushableObject(scratch);
        return scratch;
    }();
    return *s_pScratch;
}

void TextScratch::Flush(uint level)
{
    if (level >= 100)
        text.Empty();
}

} // namespace qlr
