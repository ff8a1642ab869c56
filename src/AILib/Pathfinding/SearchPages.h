// The paged membership of a node set of the A* search: one bit per node in
// pages of side s laid over the graph's grid of nodes, so that nearby nodes
// share a page, and beside each bit the slot of the search node that the
// set holds for it. Nodes of attached sub-graphs (ids from the graph's
// first extra node on) share one page of their own.
//
// A set bit whose slot is empty means "not in the set": the open set keeps
// the pages it used recently across searches, bits and all, while its nodes
// are gone.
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
        int bitCount = 0;
        // Time of the last insert into this page (the open set's expiry).
        double lastUse = 0.0;
        std::uint8_t* bits = nullptr;
        SearchNode** slots = nullptr;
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
        int bit;
    };
    // The page and bit of a node id; page -2 for an id outside the graph.
    Location Locate(int id) const;

    // The page of that index, or null.
    Page* FindPage(int index) const;
    // The page of that index, allocated (all bits clear) when absent; null
    // when a new page would exceed kMaxPages or the id is outside the graph.
    Page* GetOrAddPage(const Location& at);

    // The node held for the id, or null (absent page, clear bit, empty slot).
    SearchNode* Get(int id) const;
    // Sets the bit and the slot; false (nothing changed) when the page is
    // refused.
    bool Put(int id, SearchNode* node, double now);
    // Clears the bit and the slot of the id.
    void Remove(int id);

    // Empties every slot, keeping the pages and their bits.
    void ClearSlots();
    // Frees every page.
    void FreeAll();
    // Frees the pages last used before the limit.
    void FreeUnusedSince(double limit);
    // Calls f(node) for every node held.
    template <class F> void ForEachNode(F&& f) const
    {
        for (const Page* page : m_Pages)
            for (int i = 0; i < page->bitCount; ++i)
                if (page->slots[i])
                    f(page->slots[i]);
    }

    int GetPageCount() const { return static_cast<int>(m_Pages.size()); }
    int GetPagesPerRow() const { return m_PagesPerRow; }
    int GetPageSide() const { return m_Side; }
    int GetNodeCount() const { return m_NodeCount; }

private:
    void FreePage(Page* page);
    int LowerBound(int index) const;

    // Sorted by page index.
    std::vector<Page*> m_Pages;
    // The page found last: lookups of neighbouring nodes mostly hit it.
    mutable Page* m_pLast = nullptr;
    int m_PagesPerRow = 1;
    int m_Side = 16;
    int m_Width = 16;
    int m_NodeCount = 0;
    int m_FirstExtra = 0;
    int m_ExtraCount = 0;
};
