#include "ZeveDed/StrategyMap/FortuneVoronoiGenerator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/qlr_timer.h"

namespace {

// Objects of one kind made during a sweep, all released together when it
// ends: their addresses stay put while the sweep runs.
template <typename T>
class SweepPool {
public:
    T* Make()
    {
        if (m_used == kChunk || m_chunks.empty()) {
            m_chunks.push_back(std::make_unique<T[]>(kChunk));
            m_used = 0;
        }
        T* object = &m_chunks.back()[m_used++];
        *object = T();
        return object;
    }

private:
    static constexpr std::size_t kChunk = 1024;
    std::vector<std::unique_ptr<T[]>> m_chunks;
    std::size_t m_used = 0;
};

} // namespace

struct FortuneVoronoiGenerator::Site {
    qlr::Vector2 coord{0.0f, 0.0f};
    int number = -1; // -1 for a vertex
};

// The bisector a·x + b·y = c of its two regions (left 0, right 1).
struct FortuneVoronoiGenerator::Edge {
    float a = 0.0f, b = 0.0f, c = 0.0f;
    Site* ep[2] = {nullptr, nullptr};
    Site* reg[2] = {nullptr, nullptr};
    int number = 0;
    bool emitted = false;
};

struct FortuneVoronoiGenerator::HalfEdge {
    HalfEdge* left = nullptr;
    HalfEdge* right = nullptr;
    Edge* edge = nullptr;
    bool deleted = false;
    int side = 0; // 0 left, 1 right
    Site* vertex = nullptr;
    float ystar = 0.0f;
    HalfEdge* next = nullptr;
};

class FortuneVoronoiGenerator::Sweep {
public:
    static constexpr int LE = 0;
    static constexpr int RE = 1;

    Sweep(FortuneVoronoiGenerator& owner, std::vector<Site*>& sites, bool triangles, float minSiteDistance)
        : m_owner(owner), m_sites(sites), m_triangles(triangles), m_minDistance(minSiteDistance),
          m_checkDistance(minSiteDistance > 0.0f)
    {
        const std::size_t n = sites.size();
        m_hashFactor = int(std::sqrt(double(n) + 4.0));
        m_xmin = owner.m_xmin;
        m_ymin = owner.m_ymin;
        // A rectangle of no width or height (collinear points without a
        // margin) puts everything in the first bucket.
        m_deltaX = owner.m_xmax > owner.m_xmin ? owner.m_xmax - owner.m_xmin : 1.0f;
        m_deltaY = owner.m_ymax > owner.m_ymin ? owner.m_ymax - owner.m_ymin : 1.0f;
        m_clipXMin = owner.m_xmin;
        m_clipXMax = owner.m_xmax;
        m_clipYMin = owner.m_ymin;
        m_clipYMax = owner.m_ymax;
    }

    void Run()
    {
        // The priority queue's buckets (dummy heads) and the beach line.
        m_pqSize = 4 * m_hashFactor;
        m_pqHash.assign(std::size_t(m_pqSize), HalfEdge());
        m_pqCount = 0;
        m_pqMin = 0;
        m_bottom = NextSite();
        m_elSize = 2 * m_hashFactor;
        m_elHash.assign(std::size_t(m_elSize), nullptr);
        m_leftEnd = m_halfEdges.Make();
        m_rightEnd = m_halfEdges.Make();
        m_leftEnd->right = m_rightEnd;
        m_rightEnd->left = m_leftEnd;
        m_elHash[0] = m_leftEnd;
        m_elHash[std::size_t(m_elSize - 1)] = m_rightEnd;
        m_owner.m_edges.reserve(100);

        Site* newSite = NextSite();
        qlr::Vector2 newStar(0.0f, 0.0f);
        for (;;) {
            if (m_pqCount != 0)
                newStar = QueueMin();
            if (newSite &&
                (m_pqCount == 0 || newSite->coord.y < newStar.y ||
                 (newSite->coord.y == newStar.y && newSite->coord.x < newStar.x))) {
                SiteEvent(newSite);
                newSite = NextSite();
            } else if (m_pqCount != 0) {
                CircleEvent();
            } else {
                break;
            }
        }
        for (HalfEdge* he = m_leftEnd->right; he != m_rightEnd; he = he->right)
            ClipLine(he->edge);
    }

private:
    Site* NextSite() { return m_next < m_sites.size() ? m_sites[m_next++] : nullptr; }

    void SiteEvent(Site* site)
    {
        HalfEdge* lbnd = LeftBoundary(site->coord);
        HalfEdge* rbnd = lbnd->right;
        Site* bot = RightRegion(lbnd);
        Edge* e = Bisect(bot, site);
        HalfEdge* bisector = MakeHalfEdge(e, LE);
        Insert(lbnd, bisector);
        if (Site* p = Intersect(lbnd, bisector)) {
            QueueDelete(lbnd);
            QueueInsert(lbnd, p, Distance(p, site));
        }
        lbnd = bisector;
        bisector = MakeHalfEdge(e, RE);
        Insert(lbnd, bisector);
        if (Site* p = Intersect(bisector, rbnd))
            QueueInsert(bisector, p, Distance(p, site));
    }

    void CircleEvent()
    {
        HalfEdge* lbnd = QueueExtractMin();
        HalfEdge* llbnd = lbnd->left;
        HalfEdge* rbnd = lbnd->right;
        HalfEdge* rrbnd = rbnd->right;
        Site* bot = LeftRegion(lbnd);
        Site* top = RightRegion(rbnd);
        if (m_triangles) {
            const Site* third = RightRegion(lbnd);
            Triangle triangle;
            triangle.cells[0] = bot->number;
            triangle.cells[1] = top->number;
            triangle.cells[2] = third->number;
            triangle.corners[0] = bot->coord;
            triangle.corners[1] = top->coord;
            triangle.corners[2] = third->coord;
            m_owner.m_triangles.push_back(triangle);
        }
        Site* v = lbnd->vertex;
        v->number = -1;
        EndPoint(lbnd->edge, lbnd->side, v);
        EndPoint(rbnd->edge, rbnd->side, v);
        Delete(lbnd);
        QueueDelete(rbnd);
        Delete(rbnd);
        int side = LE;
        if (bot->coord.y > top->coord.y) {
            std::swap(bot, top);
            side = RE;
        }
        Edge* e = Bisect(bot, top);
        HalfEdge* bisector = MakeHalfEdge(e, side);
        Insert(llbnd, bisector);
        EndPoint(e, RE - side, v);
        if (Site* p = Intersect(llbnd, bisector)) {
            QueueDelete(llbnd);
            QueueInsert(llbnd, p, Distance(p, bot));
        }
        if (Site* p = Intersect(bisector, rrbnd))
            QueueInsert(bisector, p, Distance(p, bot));
    }

    static float Distance(const Site* a, const Site* b)
    {
        const float dx = a->coord.x - b->coord.x, dy = a->coord.y - b->coord.y;
        return std::sqrt(dx * dx + dy * dy);
    }

    Edge* Bisect(Site* s1, Site* s2)
    {
        Edge* e = m_edges.Make();
        e->reg[0] = s1;
        e->reg[1] = s2;
        const float dx = s2->coord.x - s1->coord.x;
        const float dy = s2->coord.y - s1->coord.y;
        const float adx = dx > 0 ? dx : -dx;
        const float ady = dy > 0 ? dy : -dy;
        e->c = s1->coord.x * dx + s1->coord.y * dy + (dx * dx + dy * dy) * 0.5f;
        if (adx > ady) {
            e->a = 1.0f;
            e->b = dy / dx;
            e->c /= dx;
        } else {
            e->b = 1.0f;
            e->a = dx / dy;
            e->c /= dy;
        }
        e->number = m_edgeCount++;
        return e;
    }

    HalfEdge* MakeHalfEdge(Edge* e, int side)
    {
        HalfEdge* he = m_halfEdges.Make();
        he->edge = e;
        he->side = side;
        return he;
    }

    static void Insert(HalfEdge* after, HalfEdge* he)
    {
        he->left = after;
        he->right = after->right;
        after->right->left = he;
        after->right = he;
    }

    static void Delete(HalfEdge* he)
    {
        he->left->right = he->right;
        he->right->left = he->left;
        he->deleted = true;
    }

    Site* LeftRegion(const HalfEdge* he) const
    {
        if (!he->edge)
            return m_bottom;
        return he->side == LE ? he->edge->reg[LE] : he->edge->reg[RE];
    }
    Site* RightRegion(const HalfEdge* he) const
    {
        if (!he->edge)
            return m_bottom;
        return he->side == LE ? he->edge->reg[RE] : he->edge->reg[LE];
    }

    // A live beach-line entry of the hash; an entry whose half-edge left
    // the beach line is cleared on the way.
    HalfEdge* HashEntry(int bucket)
    {
        if (bucket < 0 || bucket >= m_elSize)
            return nullptr;
        HalfEdge* he = m_elHash[std::size_t(bucket)];
        if (!he || !he->deleted)
            return he;
        m_elHash[std::size_t(bucket)] = nullptr;
        return nullptr;
    }

    HalfEdge* LeftBoundary(const qlr::Vector2& p)
    {
        const int bucket = Bucket(float(m_elSize) * (p.x - m_xmin) / m_deltaX, m_elSize);
        HalfEdge* he = HashEntry(bucket);
        if (!he) {
            for (int i = 1;; ++i) {
                if ((he = HashEntry(bucket - i)) != nullptr)
                    break;
                if ((he = HashEntry(bucket + i)) != nullptr)
                    break;
            }
        }
        if (he == m_leftEnd || (he != m_rightEnd && RightOf(he, p))) {
            do
                he = he->right;
            while (he != m_rightEnd && RightOf(he, p));
            he = he->left;
        } else {
            do
                he = he->left;
            while (he != m_leftEnd && !RightOf(he, p));
        }
        if (bucket > 0 && bucket < m_elSize - 1)
            m_elHash[std::size_t(bucket)] = he;
        return he;
    }

    // The bucket of a scaled coordinate, clamped to the table (a circle
    // event of nearly collinear sites lies far beyond the rectangle).
    static int Bucket(float scaled, int size)
    {
        if (!(scaled > 0.0f))
            return 0;
        if (scaled >= float(size - 1))
            return size - 1;
        return int(scaled);
    }

    static bool RightOf(const HalfEdge* el, const qlr::Vector2& p)
    {
        const Edge* e = el->edge;
        const Site* top = e->reg[1];
        const bool rightOfSite = p.x > top->coord.x;
        if (rightOfSite && el->side == LE)
            return true;
        if (!rightOfSite && el->side == RE)
            return false;
        bool above;
        if (e->a == 1.0f) {
            const float dyp = p.y - top->coord.y;
            const float dxp = p.x - top->coord.x;
            bool fast = false;
            if ((!rightOfSite && e->b < 0.0f) || (rightOfSite && e->b >= 0.0f)) {
                above = dyp >= e->b * dxp;
                fast = above;
            } else {
                above = p.x + p.y * e->b > e->c;
                if (e->b < 0.0f)
                    above = !above;
                if (!above)
                    fast = true;
            }
            if (!fast) {
                const float dxs = top->coord.x - e->reg[0]->coord.x;
                above = e->b * (dxp * dxp - dyp * dyp) < dxs * dyp * (1.0f + 2.0f * dxp / dxs + e->b * e->b);
                if (e->b < 0.0f)
                    above = !above;
            }
        } else {
            const float yl = e->c - e->a * p.x;
            const float t1 = p.y - yl;
            const float t2 = p.x - top->coord.x;
            const float t3 = yl - top->coord.y;
            above = t1 * t1 > t2 * t2 + t3 * t3;
        }
        return el->side == LE ? above : !above;
    }

    Site* Intersect(const HalfEdge* el1, const HalfEdge* el2)
    {
        const Edge* e1 = el1->edge;
        const Edge* e2 = el2->edge;
        if (!e1 || !e2 || e1->reg[1] == e2->reg[1])
            return nullptr;
        const float d = e1->a * e2->b - e1->b * e2->a;
        if (-1.0e-10f < d && d < 1.0e-10f)
            return nullptr;
        const float x = (e1->c * e2->b - e2->c * e1->b) / d;
        const float y = (e2->c * e1->a - e1->c * e2->a) / d;
        const HalfEdge* el;
        const Edge* e;
        const qlr::Vector2& r1 = e1->reg[1]->coord;
        const qlr::Vector2& r2 = e2->reg[1]->coord;
        if (r1.y < r2.y || (r1.y == r2.y && r1.x < r2.x)) {
            el = el1;
            e = e1;
        } else {
            el = el2;
            e = e2;
        }
        const bool rightOfSite = x >= e->reg[1]->coord.x;
        if ((rightOfSite && el->side == LE) || (!rightOfSite && el->side == RE))
            return nullptr;
        Site* v = m_vertices.Make();
        v->coord = qlr::Vector2(x, y);
        v->number = -1;
        return v;
    }

    int QueueBucket(const HalfEdge* he)
    {
        const int bucket = Bucket(float(m_pqSize) * (he->ystar - m_ymin) / m_deltaY, m_pqSize);
        if (bucket < m_pqMin)
            m_pqMin = bucket;
        return bucket;
    }

    void QueueInsert(HalfEdge* he, Site* v, float offset)
    {
        he->vertex = v;
        he->ystar = v->coord.y + offset;
        HalfEdge* last = &m_pqHash[std::size_t(QueueBucket(he))];
        HalfEdge* next;
        while ((next = last->next) != nullptr &&
               (he->ystar > next->ystar || (he->ystar == next->ystar && v->coord.x > next->vertex->coord.x)))
            last = next;
        he->next = last->next;
        last->next = he;
        ++m_pqCount;
    }

    void QueueDelete(HalfEdge* he)
    {
        if (!he->vertex)
            return;
        HalfEdge* last = &m_pqHash[std::size_t(QueueBucket(he))];
        while (last->next != he)
            last = last->next;
        last->next = he->next;
        --m_pqCount;
        he->vertex = nullptr;
    }

    qlr::Vector2 QueueMin()
    {
        while (!m_pqHash[std::size_t(m_pqMin)].next)
            ++m_pqMin;
        const HalfEdge* first = m_pqHash[std::size_t(m_pqMin)].next;
        return qlr::Vector2(first->vertex->coord.x, first->ystar);
    }

    HalfEdge* QueueExtractMin()
    {
        HalfEdge* first = m_pqHash[std::size_t(m_pqMin)].next;
        m_pqHash[std::size_t(m_pqMin)].next = first->next;
        --m_pqCount;
        return first;
    }

    void EndPoint(Edge* e, int side, Site* s)
    {
        e->ep[side] = s;
        if (!e->ep[RE - side])
            return;
        ClipLine(e);
    }

    void ClipLine(Edge* e)
    {
        // Both half-edges of an edge may still be on the beach line at the
        // end: it is emitted once.
        if (e->emitted)
            return;
        e->emitted = true;
        if (m_checkDistance && Distance(e->reg[0], e->reg[1]) < m_minDistance)
            return;
        const Site* s1;
        const Site* s2;
        if (e->a == 1.0f && e->b >= 0.0f) {
            s1 = e->ep[1];
            s2 = e->ep[0];
        } else {
            s1 = e->ep[0];
            s2 = e->ep[1];
        }
        float x1, y1, x2, y2;
        if (e->a == 1.0f) {
            y1 = m_clipYMin;
            if (s1 && s1->coord.y > m_clipYMin)
                y1 = s1->coord.y;
            if (y1 > m_clipYMax)
                y1 = m_clipYMax;
            x1 = e->c - e->b * y1;
            y2 = m_clipYMax;
            if (s2 && s2->coord.y < m_clipYMax)
                y2 = s2->coord.y;
            if (y2 < m_clipYMin)
                y2 = m_clipYMin;
            x2 = e->c - e->b * y2;
            if ((x1 > m_clipXMax && x2 > m_clipXMax) || (x1 < m_clipXMin && x2 < m_clipXMin))
                return;
            if (x1 > m_clipXMax) {
                x1 = m_clipXMax;
                y1 = (e->c - x1) / e->b;
            }
            if (x1 < m_clipXMin) {
                x1 = m_clipXMin;
                y1 = (e->c - x1) / e->b;
            }
            if (x2 > m_clipXMax) {
                x2 = m_clipXMax;
                y2 = (e->c - x2) / e->b;
            }
            if (x2 < m_clipXMin) {
                x2 = m_clipXMin;
                y2 = (e->c - x2) / e->b;
            }
        } else {
            x1 = m_clipXMin;
            if (s1 && s1->coord.x > m_clipXMin)
                x1 = s1->coord.x;
            if (x1 > m_clipXMax)
                x1 = m_clipXMax;
            y1 = e->c - e->a * x1;
            x2 = m_clipXMax;
            if (s2 && s2->coord.x < m_clipXMax)
                x2 = s2->coord.x;
            if (x2 < m_clipXMin)
                x2 = m_clipXMin;
            y2 = e->c - e->a * x2;
            if ((y1 > m_clipYMax && y2 > m_clipYMax) || (y1 < m_clipYMin && y2 < m_clipYMin))
                return;
            if (y1 > m_clipYMax) {
                y1 = m_clipYMax;
                x1 = (e->c - y1) / e->a;
            }
            if (y1 < m_clipYMin) {
                y1 = m_clipYMin;
                x1 = (e->c - y1) / e->a;
            }
            if (y2 > m_clipYMax) {
                y2 = m_clipYMax;
                x2 = (e->c - y2) / e->a;
            }
            if (y2 < m_clipYMin) {
                y2 = m_clipYMin;
                x2 = (e->c - y2) / e->a;
            }
        }
        m_owner.EmitEdge(qlr::Vector2(x1, y1), qlr::Vector2(x2, y2), e->reg[0]->number, e->reg[1]->number);
    }

    FortuneVoronoiGenerator& m_owner;
    std::vector<Site*>& m_sites;
    const bool m_triangles;
    const float m_minDistance;
    const bool m_checkDistance;
    int m_hashFactor = 0;
    float m_xmin = 0.0f, m_ymin = 0.0f, m_deltaX = 0.0f, m_deltaY = 0.0f;
    float m_clipXMin = 0.0f, m_clipXMax = 0.0f, m_clipYMin = 0.0f, m_clipYMax = 0.0f;
    std::size_t m_next = 0;
    int m_edgeCount = 0;
    Site* m_bottom = nullptr;
    HalfEdge* m_leftEnd = nullptr;
    HalfEdge* m_rightEnd = nullptr;
    int m_elSize = 0;
    std::vector<HalfEdge*> m_elHash;
    int m_pqSize = 0;
    int m_pqCount = 0;
    int m_pqMin = 0;
    std::vector<HalfEdge> m_pqHash;
    SweepPool<Edge> m_edges;
    SweepPool<HalfEdge> m_halfEdges;
    SweepPool<Site> m_vertices;
};

FortuneVoronoiGenerator::FortuneVoronoiGenerator() = default;

FortuneVoronoiGenerator::~FortuneVoronoiGenerator() = default;

void FortuneVoronoiGenerator::ClearOutputs()
{
    m_edges.clear();
    m_cells.clear();
    m_triangles.clear();
    m_owner.clear();
    m_walkFirst.clear();
    m_walkPlanes.clear();
}

bool FortuneVoronoiGenerator::Run(const std::vector<qlr::Vector2>& sites, const Options& options)
{
    return GenerateVoronoi(sites, options.triangles, options.margin, options.minSiteDistance);
}

void FortuneVoronoiGenerator::GetBounds(qlr::Vector2& min, qlr::Vector2& max) const
{
    min = qlr::Vector2(m_xmin, m_ymin);
    max = qlr::Vector2(m_xmax, m_ymax);
}

bool FortuneVoronoiGenerator::GenerateVoronoi(const std::vector<qlr::Vector2>& points, bool triangles, float margin,
                                              float minSiteDistance)
{
    qlr::TimeMeasureScope measure("VoronoiGenerator::GenerateVoronoi");
    (void)measure;
    ClearOutputs();
    m_lastCell = -1;
    m_xmin = 0.0f;
    m_xmax = -1.0f;
    m_ymin = 0.0f;
    m_ymax = -1.0f;
    if (points.empty())
        return false;
    for (const qlr::Vector2& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
    if (!std::isfinite(margin) || margin < 0.0f)
        margin = 0.0f;

    const std::size_t n = points.size();
    m_cells.resize(n);
    m_owner.resize(n);
    if (triangles)
        m_triangles.reserve(4 * n);
    std::vector<Site> siteStore(n);
    m_xmin = m_xmax = points[0].x;
    m_ymin = m_ymax = points[0].y;
    for (std::size_t i = 0; i < n; ++i) {
        siteStore[i].coord = points[i];
        siteStore[i].number = int(i);
        m_cells[i].site = points[i];
        m_owner[i] = int(i);
        m_xmin = std::min(m_xmin, points[i].x);
        m_xmax = std::max(m_xmax, points[i].x);
        m_ymin = std::min(m_ymin, points[i].y);
        m_ymax = std::max(m_ymax, points[i].y);
    }
    m_xmin -= margin;
    m_xmax += margin;
    m_ymin -= margin;
    m_ymax += margin;

    std::vector<Site*> sorted(n);
    for (std::size_t i = 0; i < n; ++i)
        sorted[i] = &siteStore[i];
    std::sort(sorted.begin(), sorted.end(), [](const Site* a, const Site* b) {
        if (a->coord.y != b->coord.y)
            return a->coord.y < b->coord.y;
        if (a->coord.x != b->coord.x)
            return a->coord.x < b->coord.x;
        return a->number < b->number;
    });
    // Points at the same place (stacked entities) would make a bisector of
    // no length: the first of them takes part in the sweep for all.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (kept > 0 && sorted[kept - 1]->coord.x == sorted[i]->coord.x &&
            sorted[kept - 1]->coord.y == sorted[i]->coord.y) {
            m_owner[std::size_t(sorted[i]->number)] = sorted[kept - 1]->number;
            continue;
        }
        sorted[kept++] = sorted[i];
    }
    sorted.resize(kept);

    if (sorted.size() > 1) {
        Sweep sweep(*this, sorted, triangles, minSiteDistance);
        sweep.Run();
    }
    BuildHalfPlanes();
    for (std::size_t i = 0; i < n; ++i) {
        const int owner = m_owner[i];
        if (owner != int(i)) {
            m_cells[i].edges = m_cells[std::size_t(owner)].edges;
            m_cells[i].halfPlanes = m_cells[std::size_t(owner)].halfPlanes;
        }
    }
    return true;
}

void FortuneVoronoiGenerator::EmitEdge(const qlr::Vector2& p1, const qlr::Vector2& p2, int a, int b)
{
    const float dx = p2.x - p1.x, dy = p2.y - p1.y;
    if (dx * dx + dy * dy < 1.0f)
        return;
    m_edges.push_back({p1, p2, a, b});
}

void FortuneVoronoiGenerator::BuildHalfPlanes()
{
    // The cells' edges in the order they were emitted, each list made at
    // its size.
    std::vector<std::uint32_t> counts(m_cells.size(), 0);
    for (const OutputEdge& edge : m_edges) {
        ++counts[std::size_t(edge.siteA)];
        ++counts[std::size_t(edge.siteB)];
    }
    for (std::size_t i = 0; i < m_cells.size(); ++i)
        m_cells[i].edges.reserve(counts[i]);
    for (const OutputEdge& edge : m_edges) {
        m_cells[std::size_t(edge.siteA)].edges.push_back({edge.p1, edge.p2, edge.siteB});
        m_cells[std::size_t(edge.siteB)].edges.push_back({edge.p1, edge.p2, edge.siteA});
    }

    m_walkFirst.reserve(m_cells.size() + 1);
    m_walkPlanes.reserve(2 * m_edges.size());
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
        if (m_owner[i] != int(i))
            continue;
        Cell& cell = m_cells[i];
        cell.halfPlanes.reserve(cell.edges.size());
        for (const CellEdge& edge : cell.edges) {
            HalfPlane plane;
            plane.normal = qlr::Vector2(edge.p1.y - edge.p2.y, edge.p2.x - edge.p1.x);
            plane.offset = qlr::Vector2::Dot(plane.normal, edge.p1);
            if (qlr::Vector2::Dot(plane.normal, cell.site) - plane.offset < 0.0f) {
                plane.normal = qlr::Vector2(-plane.normal.x, -plane.normal.y);
                plane.offset = -plane.offset;
            }
            plane.p1 = edge.p1;
            plane.p2 = edge.p2;
            plane.neighbour = edge.neighbour;
            cell.halfPlanes.push_back(plane);
        }
    }
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
        const Cell& cell = m_cells[std::size_t(m_owner[i])];
        m_walkFirst.push_back(std::uint32_t(m_walkPlanes.size()));
        if (m_owner[i] != int(i))
            continue;
        for (const HalfPlane& plane : cell.halfPlanes)
            if (plane.neighbour >= 0)
                m_walkPlanes.push_back({plane.normal.x, plane.normal.y, plane.offset, plane.neighbour,
                                        m_cells[std::size_t(plane.neighbour)].site.x,
                                        m_cells[std::size_t(plane.neighbour)].site.y});
        // Runs of four: planes that every point is inside of fill the last.
        while ((m_walkPlanes.size() - m_walkFirst.back()) % 4 != 0)
            m_walkPlanes.push_back({0.0f, 0.0f, -1.0f, -1, 0.0f, 0.0f});
    }
    m_walkFirst.push_back(std::uint32_t(m_walkPlanes.size()));
}

int FortuneVoronoiGenerator::FindNearestCell(const qlr::Vector2& point, int start)
{
    const int n = int(m_cells.size());
    if (n == 0 || !(point.x >= m_xmin && point.x <= m_xmax && point.y >= m_ymin && point.y <= m_ymax))
        return -1;
    int current = start;
    if (current < 0 || current >= n)
        current = m_lastCell >= 0 && m_lastCell < n ? m_lastCell : 0;
    current = m_owner[std::size_t(current)];
    int result = -1;
    const WalkPlane* planes = m_walkPlanes.data();
    for (int visited = 0; visited <= n; ++visited) {
        int next = -1;
        float nearest = std::numeric_limits<float>::infinity();
        const WalkPlane* end = planes + m_walkFirst[std::size_t(current) + 1];
        // Without branches on the sides: which side a point is on changes
        // from step to step too often to be foreseen.
        for (const WalkPlane* plane = planes + m_walkFirst[std::size_t(current)]; plane != end; plane += 4) {
            for (int k = 0; k < 4; ++k) {
                const WalkPlane& p = plane[k];
                const bool outside = p.nx * point.x + p.ny * point.y - p.offset < 0.0f;
                const float dx = p.siteX - point.x, dy = p.siteY - point.y;
                const float distance = dx * dx + dy * dy;
                const bool better = outside & (distance < nearest);
                nearest = better ? distance : nearest;
                next = better ? p.neighbour : next;
            }
        }
        if (next < 0) {
            result = current;
            break;
        }
        current = next;
    }
    m_lastCell = result;
    return result;
}
