#include "core/qlr_clipboard.h"

#include "common/qlr_memory.h"
#include "common/qlr_strings.h"
#include "plat_shell.h"

namespace qlr {

const char* _ImportFromClipboard()
{
    static BaseString<CStrTraits>* s_pClipboard = nullptr;
    static char s_Empty[1] = {0};
    static constexpr size_t SIZE = 65536;
    char* buffer = static_cast<char*>(MemoryManager::Alloc(SIZE));
    if (!buffer)
        return s_pClipboard ? s_pClipboard->cstr() : s_Empty;
    bool hasText = false;
    if (plat::GetClipboardText(buffer, SIZE, &hasText) && hasText) {
        if (!s_pClipboard)
            s_pClipboard = new BaseString<CStrTraits>();
        if (s_pClipboard)
            *s_pClipboard = buffer;
    }
    MemoryManager::Free(buffer);
    return s_pClipboard ? s_pClipboard->cstr() : s_Empty;
}

void _ExportToClipboard(const char* text)
{
    plat::SetClipboardText(text ? text : "");
}

} // namespace qlr
