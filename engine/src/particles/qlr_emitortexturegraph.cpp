#include "particles/qlr_emitortexturegraph.h"

#include <cstring>

#include "core/qlr_logseam.h"
#include "files/qlr_imageloader.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_texture.h"

namespace qlr {

namespace {

EmitorTextureGraph* g_pCurrentEmitorTextureGraph = nullptr;

} // namespace

EmitorTextureGraph* EmitorTextureGraph::GetCurrent()
{
    return g_pCurrentEmitorTextureGraph;
}

void EmitorTextureGraph::SetCurrent(EmitorTextureGraph* graph)
{
    g_pCurrentEmitorTextureGraph = graph;
}

EmitorTextureGraph::~EmitorTextureGraph()
{
    if (g_pCurrentEmitorTextureGraph == this)
        g_pCurrentEmitorTextureGraph = nullptr;
    for (uint i = 0; i < m_Pages.Count(); ++i) {
        if (m_Pages[i]->texture)
            m_Pages[i]->texture->Release();
        delete m_Pages[i];
    }
}

EmitorTextureGraph::Page* EmitorTextureGraph::NewPage()
{
    auto* page = new Page();
    // Slot 0 is taken first.
    for (uint i = 0; i < SLOTS_PER_PAGE; ++i)
        page->slots[i] = static_cast<uchar>(SLOTS_PER_PAGE - 1 - i);
    page->free = SLOTS_PER_PAGE;
    m_Pages.Insert(page);
    return page;
}

bool EmitorTextureGraph::MakeTexture(Page& page)
{
    if (!page.texture && m_pRenderer)
        page.texture = m_pRenderer->CreateTextureWithFormat(CStr("EmitorParams"), ROW_TEXELS, ROW_TEXELS,
                                                            TEXTURE_FORMAT, TEXTURE_FLAGS, TEXTURE_USAGE);
    return page.texture != nullptr;
}

ushort EmitorTextureGraph::WriteRow(ushort rowId, uint row, const uint texels[ROW_TEXELS])
{
    if (rowId == NO_ROW) {
        uint index = 0;
        while (index < m_Pages.Count() && m_Pages[index]->free == 0)
            ++index;
        if (index == m_Pages.Count()) {
            if (index >= MAX_PAGES) {
                if (!m_bFullLogged)
                    LogSeamF(4, "EmitorParams: all %u pages are in use; further emitters get no parameter rows",
                             MAX_PAGES);
                m_bFullLogged = true;
                return NO_ROW;
            }
            NewPage();
        }
        Page& page = *m_Pages[index];
        MakeTexture(page);
        const uint slot = page.slots[--page.free];
        rowId = static_cast<ushort>((index << 8) | slot);
    }
    const uint index = rowId >> 8, slot = rowId & 0xFF;
    if (index >= m_Pages.Count() || slot >= SLOTS_PER_PAGE || row > 2)
        return rowId;
    Texture* texture = m_Pages[index]->texture;
    if (!texture)
        return rowId;
    const uint y = 3 * slot + row;
    const RRect rect = {0, y, ROW_TEXELS, y + 1};
    LockedRect locked{};
    if (texture->Lock(0, &rect, locked, nullptr, false)) {
        std::memcpy(locked.pBits, texels, ROW_TEXELS * sizeof(uint));
        texture->Unlock(0);
    }
    return rowId;
}

void EmitorTextureGraph::ReleaseRow(ushort rowId)
{
    const uint index = rowId >> 8, slot = rowId & 0xFF;
    if (rowId == NO_ROW || index >= m_Pages.Count() || slot >= SLOTS_PER_PAGE)
        return;
    Page& page = *m_Pages[index];
    if (page.free >= SLOTS_PER_PAGE)
        return;
    page.slots[page.free++] = static_cast<uchar>(slot);
    if (page.free == SLOTS_PER_PAGE && page.texture) {
        page.texture->Release();
        page.texture = nullptr;
    }
}

Texture* EmitorTextureGraph::GetTexture(uint rowId) const
{
    const uint index = (rowId & 0xFFFF) >> 8;
    return rowId != NO_ROW && index < m_Pages.Count() ? m_Pages[index]->texture : nullptr;
}

} // namespace qlr
