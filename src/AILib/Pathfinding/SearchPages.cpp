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
    // ceil(2^(32 + l) / width) with 2^l >= width: the quotient of any id
    // below 2^31 is then its product's top bits.
    int l = 0;
    while ((1LL << l) < m_Width)
        ++l;
    m_WidthShift = 32 + l;
    m_WidthMagic = static_cast<std::uint64_t>((((static_cast<unsigned __int128>(1) << m_WidthShift) +
                                               static_cast<unsigned __int128>(m_Width) - 1) /
                                              static_cast<unsigned __int128>(m_Width)));
    m_SideShift = -1;
    for (int shift = 0; shift < 16; ++shift)
        if ((1 << shift) == m_Side)
            m_SideShift = shift;
    const long long rows = (static_cast<long long>(m_FirstExtra) + m_Width - 1) / m_Width;
    const long long pageRows = (rows + m_Side - 1) / m_Side;
    const long long tableSize = pageRows * m_PagesPerRow;
    m_Table.assign(tableSize <= kMaxTable ? static_cast<std::size_t>(tableSize) : 0, nullptr);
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

SearchPages::Page* SearchPages::FindPageSorted(int index) const
{
    const int at = LowerBound(index);
    if (at < static_cast<int>(m_Pages.size()) && m_Pages[at]->index == index)
        return m_Pages[at];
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
    const int slotCount = at.page == kExtraPage ? m_ExtraCount : m_Side * m_Side;
    const std::size_t size = sizeof(Page) + sizeof(SearchNode*) * static_cast<std::size_t>(slotCount);
    void* block = qlr::MemoryManager::Alloc(static_cast<uint>(size), kPageTag, kPageTagLine);
    if (!block)
        return nullptr;
    std::memset(block, 0, size);
    Page* page = new (block) Page();
    page->index = at.page;
    page->slotCount = slotCount;
    m_Pages.insert(m_Pages.begin() + LowerBound(at.page), page);
    if (at.page == kExtraPage)
        m_pExtra = page;
    else if (at.page < static_cast<int>(m_Table.size()))
        m_Table[static_cast<std::size_t>(at.page)] = page;
    return page;
}

bool SearchPages::Put(int id, SearchNode* node, double now)
{
    const Location at = Locate(id);
    Page* page = GetOrAddPage(at);
    if (!page)
        return false;
    page->Slots()[at.slot] = node;
    page->lastUse = now;
    return true;
}

void SearchPages::Remove(int id)
{
    const Location at = Locate(id);
    if (at.page == -2)
        return;
    if (Page* page = FindPage(at.page))
        page->Slots()[at.slot] = nullptr;
}

void SearchPages::ClearSlots()
{
    for (Page* page : m_Pages)
        std::memset(static_cast<void*>(page->Slots()), 0, sizeof(SearchNode*) * static_cast<std::size_t>(page->slotCount));
}

void SearchPages::Unlist(const Page* page)
{
    if (page->index == kExtraPage)
        m_pExtra = nullptr;
    else if (page->index >= 0 && page->index < static_cast<int>(m_Table.size()))
        m_Table[static_cast<std::size_t>(page->index)] = nullptr;
}

void SearchPages::FreePage(Page* page)
{
    Unlist(page);
    page->~Page();
    qlr::MemoryManager::Free(page);
}

void SearchPages::FreeAll()
{
    for (Page* page : m_Pages)
        FreePage(page);
    m_Pages.clear();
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
}
