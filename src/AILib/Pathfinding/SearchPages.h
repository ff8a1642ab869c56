// The node records of one A* search, in pages of side s laid over the
// graph's grid of nodes, so that nearby nodes share a page: a record for
// every node of a page, which tells by its tag whether the open set, the
// closed set or neither holds the node. Both sets of a search share one
// SearchPages, so one lookup answers for both. Nodes of attached sub-graphs
// (ids from the graph's first extra node on) share one page of their own.
//
// Graphs of up to kMaxFlatNodes nodes keep the records in one block in
// node order instead, allocated with the first page and freed with the
// last: a record is then found from its id alone, and its page is looked
// up only when a set takes the node in. The pages count and live the same
// in both layouts.
//
// Each set counts the pages it holds (the open set the pages it inserted
// into, kept while they are used at least once every lifetime; the closed
// set the pages it inserted into since its last clear) against the page
// limit; a page neither holds is freed. Records keep their storage from one
// search to the next: emptying a set is a new tag, not a pass over its
// nodes.
#pragma once

#include <cstdint>
#include <vector>

#include "AILib/Pathfinding/SearchNode.h"

class NavGraph;

class SearchPages {
public:
    // Pages a set may hold; a page beyond them is refused.
    static constexpr int kMaxPages = 1024;
    // The key of the page of the extra nodes, apart from the grid's pages.
    static constexpr int kExtraPage = -1;
    // The page of an id outside the graph.
    static constexpr int kNoPage = -2;
    // Graphs of at most this many nodes keep their records in one block.
    static constexpr int kMaxFlatNodes = 1 << 16;

    struct Page {
        int index = 0;
        // Records that follow the header (none when they are in the block).
        int slotCount = 0;
        // Time of the last insert of the open set into this page.
        double lastUse = 0.0;
        // Whether the open set counts this page.
        bool open = false;
        // The open set's search that last inserted into this page.
        std::uint64_t openSearch = 0;
        // The closed set counts this page while this is its tag.
        std::uint32_t closedTag = 0;
        // The records follow the header in the page's block.
        SearchNode* Records() { return reinterpret_cast<SearchNode*>(this + 1); }
        const SearchNode* Records() const { return reinterpret_cast<const SearchNode*>(this + 1); }
    };

    SearchPages();
    ~SearchPages();
    SearchPages(const SearchPages&) = delete;
    SearchPages& operator=(const SearchPages&) = delete;

    // Takes the layout from the graph (page side, node count, width of the
    // grid of nodes, extra nodes) and frees every page: both sets are left
    // without pages or nodes. A graph of no width numbers its nodes in rows
    // of one page side.
    void SetGraph(const NavGraph* graph);

    struct Location {
        int page;
        int slot;
    };
    // The page and slot of a node id; page kNoPage for an id outside the graph.
    Location Locate(int id) const
    {
        if (static_cast<unsigned>(id) >= static_cast<unsigned>(m_NodeCount))
            return {kNoPage, 0};
        if (id >= m_FirstExtra)
            return {kExtraPage, id - m_FirstExtra};
        // id / width by a multiply: exact for every id below 2^31.
        const int y = static_cast<int>((static_cast<std::uint64_t>(id) * m_WidthMagic) >> m_WidthShift);
        const int x = id - y * m_Width;
        if (m_SideShift >= 0) {
            const int mask = m_Side - 1;
            return {(x >> m_SideShift) + (y >> m_SideShift) * m_PagesPerRow, (x & mask) + ((y & mask) << m_SideShift)};
        }
        return {x / m_Side + (y / m_Side) * m_PagesPerRow, (x % m_Side) + (y % m_Side) * m_Side};
    }

    // The page of that index, or null.
    Page* FindPage(int index) const
    {
        if (index >= 0 && index < static_cast<int>(m_Table.size()))
            return m_Table[static_cast<std::size_t>(index)];
        if (index == kExtraPage)
            return m_pExtra;
        return FindPageSorted(index);
    }

    // A record and the page that holds it.
    struct Slot {
        Page* page;
        SearchNode* node;
    };
    // The record of the id, its page allocated (no set holding it) when
    // absent; {null, null} for an id outside the graph or without memory.
    Slot Acquire(int id)
    {
        const Location at = Locate(id);
        if (at.page == kNoPage)
            return {nullptr, nullptr};
        Page* page = FindPage(at.page);
        if (!page && !(page = AddPage(at.page)))
            return {nullptr, nullptr};
        return {page, RecordIn(*page, at.slot, id)};
    }
    // The page of the id, allocated when absent; null for an id outside the
    // graph or without memory.
    Page* PageFor(int id)
    {
        const Location at = Locate(id);
        if (at.page == kNoPage)
            return nullptr;
        Page* page = FindPage(at.page);
        return page ? page : AddPage(at.page);
    }
    // The layout and page table read into a value, for a caller that looks
    // many ids up between changes of the pages (the table is the pages'
    // own: valid until a page is added or freed).
    struct Finder {
        Page* const* table;
        SearchNode* flat;
        std::uint64_t widthMagic;
        int tableSize, nodeCount, firstExtra, width, widthShift, side, sideShift, pagesPerRow;
        // The node count when the records are in one block, else 0.
        unsigned flatCount;

        // The record of a grid node whose page is in the table; null for
        // any other id (the caller asks the pages then). With the records
        // in one block: the record of any node, without its page (the
        // caller asks PageFor when it needs it).
        Slot Find(int id) const
        {
            if (flatCount != 0) {
                if (!flat || static_cast<unsigned>(id) >= flatCount)
                    return {nullptr, nullptr};
                return {nullptr, flat + id};
            }
            if (static_cast<unsigned>(id) >= static_cast<unsigned>(firstExtra) || sideShift < 0)
                return {nullptr, nullptr};
            const int y = static_cast<int>((static_cast<std::uint64_t>(id) * widthMagic) >> widthShift);
            const int x = id - y * width;
            const int mask = side - 1;
            const int index = (x >> sideShift) + (y >> sideShift) * pagesPerRow;
            if (index >= tableSize)
                return {nullptr, nullptr};
            Page* page = table[index];
            if (!page)
                return {nullptr, nullptr};
            return {page, page->Records() + ((x & mask) + ((y & mask) << sideShift))};
        }
    };
    Finder GetFinder() const
    {
        return {m_Table.data(), m_pFlat, m_WidthMagic, static_cast<int>(m_Table.size()), m_NodeCount, m_FirstExtra,
                m_Width, m_WidthShift, m_Side, m_SideShift, m_PagesPerRow, static_cast<unsigned>(m_FlatCount)};
    }
    // The block of records in node order and its size; null and 0 while
    // the records are in their pages or no page is allocated.
    SearchNode* GetFlatRecords() const { return m_pFlat; }
    unsigned GetFlatCount() const { return m_pFlat ? static_cast<unsigned>(m_FlatCount) : 0u; }
    // The record of the id without allocating: null for an absent page.
    SearchNode* Peek(int id) const
    {
        const Location at = Locate(id);
        if (at.page == kNoPage)
            return nullptr;
        Page* page = FindPage(at.page);
        return page ? RecordIn(*page, at.slot, id) : nullptr;
    }
    // The page of a record's node.
    Page* PageOf(const SearchNode& node) const
    {
        const Location at = Locate(node.nodeId);
        return at.page == kNoPage ? nullptr : FindPage(at.page);
    }
    // A fresh record for the node (no parent, costs 0, in no set); null for
    // an id outside the graph or without memory. A record no set holds
    // lasts until the next reset or clear of a set.
    SearchNode* NewNode(const NodeRef& node, SearchNode* parent);

    // ---- The sets' bookkeeping.
    std::uint32_t GetOpenTag() const { return m_OpenTag; }
    std::uint32_t GetClosedTag() const { return m_ClosedTag; }
    bool IsOpen(const SearchNode& node) const { return node.tag == m_OpenTag; }
    bool IsClosed(const SearchNode& node) const { return node.tag == m_ClosedTag; }
    // Empties the open set's records (a new tag) for the next search; the
    // pages stay counted.
    void NewOpenTag()
    {
        m_OpenTag = NextTag();
        ++m_OpenSearch;
    }
    // Counts the page for the open set and stamps it; false when it would
    // be one page beyond the limit. Pages kept from earlier searches give
    // way at the limit, so that only the pages of this search count.
    bool UseForOpen(Page& page, double now)
    {
        if (!page.open) {
            if (m_OpenPages >= kMaxPages && !DropOpenPagesOfEarlierSearches())
                return false;
            page.open = true;
            ++m_OpenPages;
        }
        page.lastUse = now;
        page.openSearch = m_OpenSearch;
        return true;
    }
    // Counts the page for the closed set; false beyond the limit.
    bool UseForClosed(Page& page)
    {
        if (page.closedTag != m_ClosedTag) {
            if (m_ClosedPages >= kMaxPages)
                return false;
            page.closedTag = m_ClosedTag;
            ++m_ClosedPages;
        }
        return true;
    }
    // The open set lets go of the pages last used before the limit; pages
    // neither set holds any more are freed.
    void ReleaseOpenPagesUnusedSince(double limit);
    // The closed set lets go of its records and pages (a new tag); pages
    // neither set holds any more are freed.
    void ReleaseClosed();

    int GetOpenPageCount() const { return m_OpenPages; }
    int GetClosedPageCount() const { return m_ClosedPages; }
    // Pages allocated, held by a set or not.
    int GetPageCount() const { return static_cast<int>(m_Pages.size()); }
    int GetPagesPerRow() const { return m_PagesPerRow; }
    int GetPageSide() const { return m_Side; }
    int GetNodeCount() const { return m_NodeCount; }

private:
    SearchNode* RecordIn(Page& page, int slot, int id) const
    {
        return m_FlatCount != 0 ? m_pFlat + id : page.Records() + slot;
    }
    Page* AddPage(int index);
    void FreeFlatWhenUnused();
    // The open set stops counting the pages no insert of this search used
    // (they are freed at the next release); false when none was dropped.
    bool DropOpenPagesOfEarlierSearches();
    std::uint32_t NextTag();
    void FreePage(Page* page);
    void FreeAll();
    void FreeUnheld();
    int LowerBound(int index) const;
    Page* FindPageSorted(int index) const;
    void Unlist(const Page* page);

    // Every page, sorted by page index.
    std::vector<Page*> m_Pages;
    // Counts the open set's searches (NewOpenTag).
    std::uint64_t m_OpenSearch = 1;
    // The pages of the grid by index (null where absent), for layouts of
    // up to kMaxTable pages; larger ones search m_Pages.
    static constexpr int kMaxTable = 1 << 16;
    std::vector<Page*> m_Table;
    Page* m_pExtra = nullptr;
    // The block of records in node order (m_FlatCount of them), while any
    // page is allocated; m_FlatCount is 0 for records in their pages.
    SearchNode* m_pFlat = nullptr;
    int m_FlatCount = 0;
    int m_PagesPerRow = 1;
    int m_Side = 16;
    // log2 of the page side when it is a power of two, else -1.
    int m_SideShift = 4;
    // The multiplier and shift that divide by the width.
    std::uint64_t m_WidthMagic = 1;
    int m_WidthShift = 0;
    int m_Width = 16;
    int m_NodeCount = 0;
    int m_FirstExtra = 0;
    int m_ExtraCount = 0;
    // Tags are never 0, the tag of a record no set has held.
    std::uint32_t m_LastTag = 0;
    std::uint32_t m_OpenTag = 0;
    std::uint32_t m_ClosedTag = 0;
    int m_OpenPages = 0;
    int m_ClosedPages = 0;
};
