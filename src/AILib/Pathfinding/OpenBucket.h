// One bucket of the open set's bucket queue: the nodes whose f falls into
// the bucket's range, either as a plain list in insertion order or, for the
// lowest occupied bucket only, as a binary heap ordered by f. The arrays
// come from two process-wide pools (lists and heaps) and go back to them.
#pragma once

#include <vector>

struct SearchNode;

class OpenBucket {
public:
    enum Mode { kList = 0, kHeap = 1 };
    using Nodes = std::vector<SearchNode*>;

    // A bucket of the mode with an array taken from that mode's pool.
    OpenBucket(int index, Mode mode);
    // Gives the array back to its pool (the nodes are not touched).
    ~OpenBucket();
    OpenBucket(const OpenBucket&) = delete;
    OpenBucket& operator=(const OpenBucket&) = delete;

    Mode GetMode() const { return m_Mode; }
    bool IsEmpty() const { return m_pNodes->empty(); }
    int GetCount() const { return static_cast<int>(m_pNodes->size()); }
    SearchNode* At(int position) const { return (*m_pNodes)[static_cast<std::size_t>(position)]; }

    // List mode appends; heap mode appends and moves the node up.
    void Add(SearchNode* node);
    // Heap mode: takes the node of lowest f off the heap.
    SearchNode* PopMin();
    // Heap mode: moves the entry at the position up after its f was lowered.
    void SiftUp(int position);
    // List mode: removes the entry at the position; later ones move down.
    void RemoveAt(int position);
    // Heap mode: removes the entry at the position, keeping the heap order.
    void RemoveFromHeap(int position);

    // A heap built by pushing every list entry in list order.
    void MakeHeap();
    // The heap's array, unchanged, becomes the list.
    void MakeList();

    // Deletes every pooled array (the AI's shutdown).
    static void ReleasePools();
    // Arrays waiting in the two pools (lists, heaps).
    static int GetPooledCount(Mode mode);

private:
    void Place(int position, SearchNode* node);
    void SiftDown(int position);

    int m_Index;
    Mode m_Mode;
    Nodes* m_pNodes;
};
