// The paged membership of a node set of the A* search: pages of side s laid
// over the graph's grid of nodes, so that nearby nodes share a page, with a
// slot per node for the search node that the set holds for it (empty: not
// in the set). Nodes of attached sub-graphs (ids from the graph's first
// extra node on) share one page of their own. The open set keeps the pages
// it used recently across searches, emptied of its nodes.
#pragma once

#include <cstdint>
#include <vector>

class NavGraph;
struct SearchNode;

class SearchPages {
public:
    // Pages a set may hold; a page beyond them is refused.
    static constexpr int kMaxPages = 1024;
    // The key of the page of the extra nodes, apart from the grid's pages.
    static constexpr int kExtraPage = -1;

    struct Page {
        int index = 0;
        int slotCount = 0;
        // Time of the last insert into this page (the open set's expiry).
        double lastUse = 0.0;
        // The slots follow the header in the page's block.
        SearchNode** Slots() { return reinterpret_cast<SearchNode**>(this + 1); }
        SearchNode* const* Slots() const { return reinterpret_cast<SearchNode* const*>(this + 1); }
    };

    SearchPages() = default;
    ~SearchPages();
    SearchPages(const SearchPages&) = delete;
    SearchPages& operator=(const SearchPages&) = delete;

    // Takes the layout from the graph (page side, node count, width of the
    // grid of nodes, extra nodes) and frees every page. A graph of no width
    // numbers its nodes in rows of one page side.
    void SetGraph(const NavGraph* graph);

    struct Location {
        int page;
        int slot;
    };
    // The page and slot of a node id; page -2 for an id outside the graph.
    Location Locate(int id) const
    {
        if (static_cast<unsigned>(id) >= static_cast<unsigned>(m_NodeCount))
            return {-2, 0};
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
    // The page of that index, allocated (all slots empty) when absent; null
    // when a new page would exceed kMaxPages or the id is outside the graph.
    Page* GetOrAddPage(const Location& at);

    // The node held for the id, or null (absent page, empty slot).
    SearchNode* Get(int id) const
    {
        const Location at = Locate(id);
        if (at.page == -2)
            return nullptr;
        const Page* page = FindPage(at.page);
        return page ? page->Slots()[at.slot] : nullptr;
    }
    // Fills the slot and stamps the page; false (nothing changed) when the
    // page is refused.
    bool Put(int id, SearchNode* node, double now);
    // Empties the slot of the id.
    void Remove(int id);

    // Empties every slot, keeping the pages.
    void ClearSlots();
    // Frees every page.
    void FreeAll();
    // Frees the pages last used before the limit.
    void FreeUnusedSince(double limit);
    // Calls f(node) for every node held.
    template <class F> void ForEachNode(F&& f) const
    {
        for (const Page* page : m_Pages)
            for (int i = 0; i < page->slotCount; ++i)
                if (SearchNode* node = page->Slots()[i])
                    f(node);
    }

    int GetPageCount() const { return static_cast<int>(m_Pages.size()); }
    int GetPagesPerRow() const { return m_PagesPerRow; }
    int GetPageSide() const { return m_Side; }
    int GetNodeCount() const { return m_NodeCount; }

private:
    void FreePage(Page* page);
    int LowerBound(int index) const;
    Page* FindPageSorted(int index) const;
    void Unlist(const Page* page);

    // Every page, sorted by page index.
    std::vector<Page*> m_Pages;
    // The pages of the grid by index (null where absent), for layouts of
    // up to kMaxTable pages; larger ones search m_Pages.
    static constexpr int kMaxTable = 1 << 16;
    std::vector<Page*> m_Table;
    Page* m_pExtra = nullptr;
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
};
