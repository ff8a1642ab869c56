// The emitter parameter textures: pages of 256 × 256 texels ("EmitorParams",
// four bytes a texel in the order blue, green, red, alpha), each serving 85
// emitters with three rows apiece (slot s owns rows 3s, 3s + 1, 3s + 2). A
// row id is (page << 8) | slot; 0xFFFF is none. A page keeps its slot stack
// for its whole life; its texture exists while a slot is in use and is
// created again when a slot is taken after all were released. Pages past
// the 255th cannot be named by a row id: a row asked for then is not
// written (logged once) and the id stays none.
#pragma once

#include "common/qlr_containers.h"
#include "common/qlr_strings.h"

namespace qlr {

class IRenderer;
class Texture;

class QLR_API EmitorTextureGraph {
public:
    QLR_MEMORY_OPERATORS
    static constexpr uint SLOTS_PER_PAGE = 85;
    static constexpr uint MAX_PAGES = 255;
    static constexpr uint ROW_TEXELS = 256;
    static constexpr ushort NO_ROW = 0xFFFF;
    static constexpr uint TEXTURE_FORMAT = 21, TEXTURE_FLAGS = 8384, TEXTURE_USAGE = 9;

    // Textures come from the renderer (null: pages without textures, rows
    // are handed out but not written).
    explicit EmitorTextureGraph(IRenderer* renderer) : m_pRenderer(renderer) {}
    ~EmitorTextureGraph();
    EmitorTextureGraph(const EmitorTextureGraph&) = delete;
    EmitorTextureGraph& operator=(const EmitorTextureGraph&) = delete;

    // Writes row number row (0..2) of the row id's slot, taking a slot first
    // when the id is NO_ROW; answers the id used (NO_ROW when none could be
    // taken). A failed lock leaves the row unwritten.
    ushort WriteRow(ushort rowId, uint row, const uint texels[ROW_TEXELS]);
    // Gives the row id's slot back; a page whose slots are all free releases
    // its texture.
    void ReleaseRow(ushort rowId);
    // The texture of the row id's page (null: none).
    Texture* GetTexture(uint rowId) const;

    // The graph of the engine's particle system, which effects write their
    // rows into (null: none); its owner sets and clears it.
    static EmitorTextureGraph* GetCurrent();
    static void SetCurrent(EmitorTextureGraph* graph);

    uint GetNumPages() const { return m_Pages.Count(); }
    uint GetFreeSlots(uint page) const { return page < m_Pages.Count() ? m_Pages[page]->free : 0; }

private:
    struct Page {
        QLR_MEMORY_OPERATORS
        Texture* texture = nullptr;
        uint free = 0;
        uchar slots[SLOTS_PER_PAGE] = {};
    };
    Page* NewPage();
    bool MakeTexture(Page& page);

    IRenderer* m_pRenderer;
    Array<Page*> m_Pages;
    bool m_bFullLogged = false;
};

} // namespace qlr
