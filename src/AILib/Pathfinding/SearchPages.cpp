#include "AILib/Pathfinding/SearchPages.h"

#include <cstring>
#include <new>

#include "AILib/Pathfinding/NavGraph.h"
#include "common/qlr_memory.h"

namespace {

// The allocation tag of the search's pages.
constexpr const char* kPageTag = "src\\AILib\\Pathfinding\\AStar";
constexpr int kPageTagLine = 29;

} // namespace

SearchPages::~SearchPages()
{
    FreeAll();
}

void SearchPages::SetGraph(const NavGraph* graph)
{
    FreeAll();
    m_Side = 16;
    m_NodeCount = 0;
    m_FirstExtra = 0;
    m_ExtraCount = 0;
    m_Width = 0;
    if (graph) {
        m_Side = graph->GetPageSize();
        m_NodeCount = graph->GetNodeCount();
        m_FirstExtra = graph->GetFirstExtraNode();
        m_ExtraCount = graph->GetExtraNodeCount();
        m_Width = graph->GetGridWidth();
    }
    if (m_Side < 1)
        m_Side = 1;
    if (m_FirstExtra < 0 || m_FirstExtra > m_NodeCount)
        m_FirstExtra = m_NodeCount;
    if (m_ExtraCount < 0)
        m_ExtraCount = 0;
    if (m_Width <= 0)
        m_Width = m_Side;
    // Enough pages in a row to cover the real width, at least one.
    m_PagesPerRow = (m_Width + m_Side - 1) / m_Side;
    if (m_PagesPerRow < 1)
        m_PagesPerRow = 1;
}

SearchPages::Location SearchPages::Locate(int id) const
{
    if (id < 0 || id >= m_NodeCount)
        return {-2, 0};
    if (id >= m_FirstExtra)
        return {kExtraPage, id - m_FirstExtra};
    const int x = id % m_Width;
    const int y = id / m_Width;
    return {x / m_Side + (y / m_Side) * m_PagesPerRow, (x % m_Side) + (y % m_Side) * m_Side};
}

int SearchPages::LowerBound(int index) const
{
    int lo = 0;
    int hi = static_cast<int>(m_Pages.size());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (m_Pages[mid]->index < index)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

SearchPages::Page* SearchPages::FindPage(int index) const
{
    if (m_pLast && m_pLast->index == index)
        return m_pLast;
    const int at = LowerBound(index);
    if (at < static_cast<int>(m_Pages.size()) && m_Pages[at]->index == index) {
        m_pLast = m_Pages[at];
        return m_pLast;
    }
    return nullptr;
}

SearchPages::Page* SearchPages::GetOrAddPage(const Location& at)
{
    if (at.page == -2)
        return nullptr;
    if (Page* page = FindPage(at.page))
        return page;
    if (static_cast<int>(m_Pages.size()) >= kMaxPages)
        return nullptr;
    const int bitCount = at.page == kExtraPage ? m_ExtraCount : m_Side * m_Side;
    const std::size_t bitBytes = (static_cast<std::size_t>(bitCount) + 7) / 8;
    const std::size_t slotOffset = (sizeof(Page) + bitBytes + alignof(SearchNode*) - 1) & ~(alignof(SearchNode*) - 1);
    const std::size_t size = slotOffset + sizeof(SearchNode*) * static_cast<std::size_t>(bitCount);
    void* block = qlr::MemoryManager::Alloc(static_cast<uint>(size), kPageTag, kPageTagLine);
    if (!block)
        return nullptr;
    std::memset(block, 0, size);
    Page* page = new (block) Page();
    page->index = at.page;
    page->bitCount = bitCount;
    page->bits = reinterpret_cast<std::uint8_t*>(block) + sizeof(Page);
    page->slots = reinterpret_cast<SearchNode**>(reinterpret_cast<std::uint8_t*>(block) + slotOffset);
    m_Pages.insert(m_Pages.begin() + LowerBound(at.page), page);
    m_pLast = page;
    return page;
}

SearchNode* SearchPages::Get(int id) const
{
    const Location at = Locate(id);
    if (at.page == -2)
        return nullptr;
    const Page* page = FindPage(at.page);
    if (!page || !(page->bits[at.bit >> 3] & (1u << (at.bit & 7))))
        return nullptr;
    return page->slots[at.bit];
}

bool SearchPages::Put(int id, SearchNode* node, double now)
{
    const Location at = Locate(id);
    Page* page = GetOrAddPage(at);
    if (!page)
        return false;
    page->bits[at.bit >> 3] = static_cast<std::uint8_t>(page->bits[at.bit >> 3] | (1u << (at.bit & 7)));
    page->slots[at.bit] = node;
    page->lastUse = now;
    return true;
}

void SearchPages::Remove(int id)
{
    const Location at = Locate(id);
    if (at.page == -2)
        return;
    Page* page = FindPage(at.page);
    if (!page)
        return;
    page->bits[at.bit >> 3] = static_cast<std::uint8_t>(page->bits[at.bit >> 3] & ~(1u << (at.bit & 7)));
    page->slots[at.bit] = nullptr;
}

void SearchPages::ClearSlots()
{
    for (Page* page : m_Pages)
        std::memset(static_cast<void*>(page->slots), 0, sizeof(SearchNode*) * static_cast<std::size_t>(page->bitCount));
}

void SearchPages::FreePage(Page* page)
{
    page->~Page();
    qlr::MemoryManager::Free(page);
}

void SearchPages::FreeAll()
{
    for (Page* page : m_Pages)
        FreePage(page);
    m_Pages.clear();
    m_pLast = nullptr;
}

void SearchPages::FreeUnusedSince(double limit)
{
    std::size_t kept = 0;
    for (Page* page : m_Pages) {
        if (page->lastUse < limit)
            FreePage(page);
        else
            m_Pages[kept++] = page;
    }
    m_Pages.resize(kept);
    m_pLast = nullptr;
}
