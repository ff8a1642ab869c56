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

SearchPages::SearchPages()
{
    m_OpenTag = NextTag();
    m_ClosedTag = NextTag();
}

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
    if (m_NodeCount < 0)
        m_NodeCount = 0;
    if (m_FirstExtra < 0 || m_FirstExtra > m_NodeCount)
        m_FirstExtra = m_NodeCount;
    if (m_ExtraCount < 0)
        m_ExtraCount = 0;
    if (m_Width <= 0)
        m_Width = m_Side;
    m_FlatCount = m_NodeCount > 0 && m_NodeCount <= kMaxFlatNodes ? m_NodeCount : 0;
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

std::uint32_t SearchPages::NextTag()
{
    if (m_LastTag == 0xFFFFFFFFu) {
        // Out of tags: the live ones become 1 and 2, every other 0.
        const auto renumber = [this](SearchNode* records, int count) {
            for (int i = 0; i < count; ++i)
                records[i].tag = records[i].tag == m_OpenTag ? 1u : records[i].tag == m_ClosedTag ? 2u : 0u;
        };
        if (m_pFlat)
            renumber(m_pFlat, m_FlatCount);
        for (Page* page : m_Pages) {
            renumber(page->Records(), page->slotCount);
            page->closedTag = page->closedTag == m_ClosedTag ? 2u : 0u;
        }
        m_OpenTag = 1;
        m_ClosedTag = 2;
        m_LastTag = 2;
    }
    return ++m_LastTag;
}

int SearchPages::LowerBound(int index) const
{
    int lo = 0;
    int hi = static_cast<int>(m_Pages.size());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (m_Pages[static_cast<std::size_t>(mid)]->index < index)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

SearchPages::Page* SearchPages::FindPageSorted(int index) const
{
    const int at = LowerBound(index);
    if (at < static_cast<int>(m_Pages.size()) && m_Pages[static_cast<std::size_t>(at)]->index == index)
        return m_Pages[static_cast<std::size_t>(at)];
    return nullptr;
}

SearchPages::Page* SearchPages::AddPage(int index)
{
    if (m_FlatCount != 0 && !m_pFlat) {
        const std::size_t size = sizeof(SearchNode) * static_cast<std::size_t>(m_FlatCount);
        void* block = qlr::MemoryManager::Alloc(static_cast<uint>(size), kPageTag, kPageTagLine);
        if (!block)
            return nullptr;
        m_pFlat = static_cast<SearchNode*>(block);
        for (int i = 0; i < m_FlatCount; ++i)
            new (&m_pFlat[i]) SearchNode();
    }
    const int slotCount = m_FlatCount != 0 ? 0 : index == kExtraPage ? m_ExtraCount : m_Side * m_Side;
    const std::size_t size = sizeof(Page) + sizeof(SearchNode) * static_cast<std::size_t>(slotCount);
    void* block = qlr::MemoryManager::Alloc(static_cast<uint>(size), kPageTag, kPageTagLine);
    if (!block) {
        FreeFlatWhenUnused();
        return nullptr;
    }
    Page* page = new (block) Page();
    page->index = index;
    page->slotCount = slotCount;
    SearchNode* records = page->Records();
    for (int i = 0; i < slotCount; ++i)
        new (&records[i]) SearchNode();
    m_Pages.insert(m_Pages.begin() + LowerBound(index), page);
    if (index == kExtraPage)
        m_pExtra = page;
    else if (index >= 0 && index < static_cast<int>(m_Table.size()))
        m_Table[static_cast<std::size_t>(index)] = page;
    return page;
}

SearchNode* SearchPages::NewNode(const NodeRef& node, SearchNode* parent)
{
    const Slot slot = Acquire(node.nodeId);
    if (!slot.node)
        return nullptr;
    slot.node->Init(node, parent);
    return slot.node;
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

void SearchPages::FreeFlatWhenUnused()
{
    if (m_pFlat && m_Pages.empty()) {
        qlr::MemoryManager::Free(m_pFlat);
        m_pFlat = nullptr;
    }
}

void SearchPages::FreeAll()
{
    for (Page* page : m_Pages)
        FreePage(page);
    m_Pages.clear();
    FreeFlatWhenUnused();
    m_OpenPages = 0;
    m_ClosedPages = 0;
    // Records that live on in no page: none; the tags start over.
    m_OpenTag = NextTag();
    m_ClosedTag = NextTag();
}

void SearchPages::FreeUnheld()
{
    std::size_t kept = 0;
    for (Page* page : m_Pages) {
        if (!page->open && page->closedTag != m_ClosedTag)
            FreePage(page);
        else
            m_Pages[kept++] = page;
    }
    m_Pages.resize(kept);
    FreeFlatWhenUnused();
}

void SearchPages::ReleaseOpenPagesUnusedSince(double limit)
{
    for (Page* page : m_Pages)
        if (page->open && page->lastUse < limit) {
            page->open = false;
            --m_OpenPages;
        }
    FreeUnheld();
}

bool SearchPages::DropOpenPagesOfEarlierSearches()
{
    bool dropped = false;
    for (Page* page : m_Pages)
        if (page->open && page->openSearch != m_OpenSearch) {
            page->open = false;
            --m_OpenPages;
            dropped = true;
        }
    return dropped;
}

void SearchPages::ReleaseClosed()
{
    m_ClosedTag = NextTag();
    m_ClosedPages = 0;
    FreeUnheld();
}
