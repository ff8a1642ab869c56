// The two-dimensional grid. A grid owns its item block, or borrows one from
// its caller ("static"), in which case it never frees or resizes it. Items
// are stored row after row; y + 1 is up.
#pragma once
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

#include "common/qlr_assert.h"
#include "common/qlr_memory.h"

namespace qlr {

// What CopyRect does to the target's size before copying.
enum CopyRectFlag {
    COPYRECT_KEEPSIZE = 0,    // copy into the grid as it is
    COPYRECT_GROWTORECT = 1,  // size it to exactly the corner plus the rectangle
    COPYRECT_GROWTOSOURCE = 2 // size it to the source's size
};

template <class T> class Array2D {
public:
    // Inclusive rectangles: (x0, y0) to (x1, y1).
    struct RectInt {
        int x0, y0, x1, y1;
    };
    struct RectFloat {
        float x0, y0, x1, y1;
    };

    Array2D() = default;
    Array2D(uint x, uint y) { AllocMem(x, y); }
    Array2D(T* items, uint x, uint y, bool copy) { SetData(items, x, y, copy); }

    Array2D(const Array2D& other)
    {
        AllocMem(other.m_iSizeX, other.m_iSizeY);
        CopyItems(m_pData, other.m_pData, GetItemsCount());
    }

    ~Array2D()
    {
        if (!m_bStatic)
            ReleaseMem();
    }

    // The target must not be static.
    Array2D& operator=(const Array2D& other)
    {
        if (this == &other)
            return *this;
        Grow(other.m_iSizeX, other.m_iSizeY);
        CopyItems(m_pData, other.m_pData, GetItemsCount());
        return *this;
    }

    // copy true: the grid owns a copy of the items; copy false: it borrows
    // the caller's block and becomes static. True when it adopted the block.
    bool SetData(T* items, uint x, uint y, bool copy)
    {
        if (copy) {
            // Copied before the old block goes: the items may lie in it.
            Array2D fresh(x, y);
            CopyItems(fresh.m_pData, items, fresh.GetItemsCount());
            if (!m_bStatic)
                ReleaseMem();
            m_pData = fresh.m_pData;
            m_iSizeX = fresh.m_iSizeX;
            m_iSizeY = fresh.m_iSizeY;
            m_bStatic = false;
            fresh.m_pData = nullptr;
            fresh.m_iSizeX = fresh.m_iSizeY = 0;
            return false;
        }
        if (!m_bStatic)
            ReleaseMem();
        m_pData = items;
        m_iSizeX = x;
        m_iSizeY = y;
        m_bStatic = true;
        return true;
    }

    // False on a static grid, and when the block for x by y items could not
    // be had (the grid is then empty).
    bool SetSize(uint x, uint y)
    {
        if (m_bStatic)
            return false;
        Grow(x, y);
        return m_pData || static_cast<uint64>(x) * y == 0;
    }

    void Release()
    {
        if (!m_bStatic)
            ReleaseMem();
    }

    // Level 100 frees everything; any level frees a block left behind by a
    // zero size. A borrowed block is never freed.
    void Flush(uint level)
    {
        if (m_bStatic)
            return;
        if (level == 100 || (m_iSizeX == 0 && m_iSizeY == 0 && m_pData))
            ReleaseMem();
    }

    void Zero()
    {
        if (m_pData)
            std::memset(static_cast<void*>(m_pData), 0, GetDataSize());
    }

    uint GetSizeX() const { return m_iSizeX; }
    uint GetSizeY() const { return m_iSizeY; }
    uint GetItemsCount() const { return m_iSizeX * m_iSizeY; }
    uint GetDataSize() const { return GetItemsCount() * static_cast<uint>(sizeof(T)); }
    bool IsStatic() const { return m_bStatic; }
    bool IsEmpty() const { return m_iSizeX == 0; }
    T* GetData() { return m_pData; }
    const T* GetData() const { return m_pData; }
    // Coordinates and indices are not clamped; only debug builds check them.
    T* GetRow(int y)
    {
        QLR_DEBUG_ASSERT(y >= 0 && y < static_cast<int>(m_iSizeY));
        return m_pData + y * static_cast<int>(m_iSizeX);
    }
    const T* GetRow(int y) const { return const_cast<Array2D*>(this)->GetRow(y); }
    T* operator[](int y) { return GetRow(y); }
    const T* operator[](int y) const { return GetRow(y); }

    int GetLinearIndex(int x, int y) const { return x + y * static_cast<int>(m_iSizeX); }

    T& GetItem(int x, int y)
    {
        QLR_DEBUG_ASSERT(ValidIndex(x, y));
        return m_pData[GetLinearIndex(x, y)];
    }
    const T& GetItem(int x, int y) const { return const_cast<Array2D*>(this)->GetItem(x, y); }
    T& GetItem(int index)
    {
        QLR_DEBUG_ASSERT(index >= 0 && index < static_cast<int>(GetItemsCount()));
        return m_pData[index];
    }
    const T& GetItem(int index) const { return const_cast<Array2D*>(this)->GetItem(index); }
    T& operator()(int x, int y) { return GetItem(x, y); }
    const T& operator()(int x, int y) const { return GetItem(x, y); }
    T* GetItemPointer(int x, int y) { return &GetItem(x, y); }
    T* GetItemPointer(int index) { return &GetItem(index); }
    void SetItem(const T& value, int x, int y) { GetItem(x, y) = value; }
    void SetItem(const T& value, int index) { GetItem(index) = value; }

    T& GetItemUp(int x, int y) { return GetItem(x, y + 1); }
    T& GetItemUpLeft(int x, int y) { return GetItem(x - 1, y + 1); }
    T& GetItemUpRight(int x, int y) { return GetItem(x + 1, y + 1); }
    T& GetItemLeft(int x, int y) { return GetItem(x - 1, y); }
    T& GetItemRight(int x, int y) { return GetItem(x + 1, y); }
    T& GetItemBottom(int x, int y) { return GetItem(x, y - 1); }
    T& GetItemBottomLeft(int x, int y) { return GetItem(x - 1, y - 1); }
    T& GetItemBottomRight(int x, int y) { return GetItem(x + 1, y - 1); }

    bool IsUp(int y) const { return y + 1 < static_cast<int>(m_iSizeY); }
    bool IsBottom(int y) const { return y > 0; }
    bool IsLeft(int x) const { return x > 0; }
    bool IsRight(int x) const { return x + 1 < static_cast<int>(m_iSizeX); }
    bool IsUpLeft(int x, int y) const { return IsUp(y) && IsLeft(x); }
    bool IsUpRight(int x, int y) const { return IsUp(y) && IsRight(x); }
    bool IsBottomLeft(int x, int y) const { return IsBottom(y) && IsLeft(x); }
    bool IsBottomRight(int x, int y) const { return IsBottom(y) && IsRight(x); }

    bool ValidIndex(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < static_cast<int>(m_iSizeX) && y < static_cast<int>(m_iSizeY);
    }

    RectInt GetClampRectInt() const
    {
        return {0, 0, static_cast<int>(m_iSizeX) - 1, static_cast<int>(m_iSizeY) - 1};
    }
    RectFloat GetClampRectFloat() const
    {
        return {0.0f, 0.0f, static_cast<float>(m_iSizeX) - 1.0f, static_cast<float>(m_iSizeY) - 1.0f};
    }

    void ClampInt(int& x, int& y) const
    {
        x = ClampCoord(x, static_cast<int>(m_iSizeX) - 1);
        y = ClampCoord(y, static_cast<int>(m_iSizeY) - 1);
    }
    void ClampFloat(float& x, float& y) const
    {
        x = ClampCoord(x, static_cast<float>(m_iSizeX) - 1.0f);
        y = ClampCoord(y, static_cast<float>(m_iSizeY) - 1.0f);
    }

    // The period is one less than the size: the last row and column repeat
    // the first, as in a height grid with shared edges.
    void WrapInt(int& x, int& y) const
    {
        x = WrapCoord(x, static_cast<int>(m_iSizeX) - 1);
        y = WrapCoord(y, static_cast<int>(m_iSizeY) - 1);
    }
    void WrapFloat(float& x, float& y) const
    {
        x = WrapCoord(x, static_cast<float>(m_iSizeX) - 1.0f);
        y = WrapCoord(y, static_cast<float>(m_iSizeY) - 1.0f);
    }

    T& GetItemClamp(int x, int y)
    {
        ClampInt(x, y);
        return GetItem(x, y);
    }
    T& GetItemWrap(int x, int y)
    {
        WrapInt(x, y);
        return GetItem(x, y);
    }

    // Rounds to the nearest item, ties to the even coordinate.
    T& GetNearestInterp(float x, float y) { return GetItem(Round(x), Round(y)); }
    T& GetNearestInterpClamp(float x, float y)
    {
        ClampFloat(x, y);
        return GetNearestInterp(x, y);
    }
    T& GetNearestInterpWrap(float x, float y)
    {
        WrapFloat(x, y);
        return GetNearestInterp(x, y);
    }

    // Copies the source rectangle row by row to (dx, dy) of this grid.
    void CopyRect(const Array2D& source, const RectInt& rect, int dx, int dy, CopyRectFlag mode)
    {
        int width = rect.x1 - rect.x0 + 1;
        int height = rect.y1 - rect.y0 + 1;
        if (width <= 0 || height <= 0)
            return;
        if (!m_bStatic) {
            if (mode == COPYRECT_GROWTORECT)
                Grow(static_cast<uint>(dx + width), static_cast<uint>(dy + height));
            else if (mode == COPYRECT_GROWTOSOURCE)
                Grow(source.m_iSizeX, source.m_iSizeY);
        }
        if (!m_pData)
            return;
        for (int row = rect.y0; row <= rect.y1; ++row)
            CopyItems(GetItemPointer(dx, dy + row - rect.y0), &source.GetItem(rect.x0, row),
                      static_cast<uint>(width));
    }
    void CopyRect(const Array2D& source, const RectInt& rect, CopyRectFlag mode)
    {
        CopyRect(source, rect, 0, 0, mode);
    }

protected:
    // Frees the block and stores the new size; contents are not kept.
    void Grow(uint x, uint y)
    {
        if (x == m_iSizeX && y == m_iSizeY)
            return;
        ReleaseMem();
        AllocMem(x, y);
    }

    void AllocMem(uint x, uint y)
    {
        m_iSizeX = x;
        m_iSizeY = y;
        const uint64 items = static_cast<uint64>(x) * y;
        if (items == 0)
            return;
        // A count or a byte size past 32 bits would wrap to a small block
        // that the indices run past: such a grid stays empty.
        if (!MemoryManager::SizeFits(items * sizeof(T), "Array2D")) {
            m_iSizeX = m_iSizeY = 0;
            return;
        }
        const uint n = static_cast<uint>(items);
        m_pData = static_cast<T*>(MemoryManager::Alloc(n * static_cast<uint>(sizeof(T))));
        if (!m_pData) {
            m_iSizeX = m_iSizeY = 0; // a refused block leaves an empty grid
            return;
        }
        if constexpr (!std::is_trivial_v<T>) {
            for (uint i = 0; i < n; ++i)
                new (&m_pData[i]) T();
        }
    }

    void ReleaseMem()
    {
        if (m_pData) {
            if constexpr (!std::is_trivially_destructible_v<T>) {
                for (uint i = 0, n = GetItemsCount(); i < n; ++i)
                    m_pData[i].~T();
            }
            MemoryManager::Free(m_pData);
        }
        m_pData = nullptr;
        m_iSizeX = m_iSizeY = 0;
    }

private:
    static void CopyItems(T* to, const T* from, uint n)
    {
        if (!n || to == from)
            return;
        if constexpr (std::is_trivially_copyable_v<T>) {
            std::memmove(static_cast<void*>(to), static_cast<const void*>(from), n * sizeof(T));
        } else {
            for (uint i = 0; i < n; ++i)
                to[i] = from[i];
        }
    }

    template <class C> static C ClampCoord(C v, C high)
    {
        if (v > high)
            v = high;
        if (v < C(0))
            v = C(0);
        return v;
    }

    // A grid one item wide has period 0: every coordinate lands on 0.
    static int WrapCoord(int v, int period)
    {
        if (period <= 0)
            return 0;
        int r = v % period;
        return r < 0 ? r + period : r;
    }
    static float WrapCoord(float v, float period)
    {
        if (!(period > 0.0f))
            return 0.0f;
        float c = v / period;
        float f = c - std::trunc(c);
        if (c < 0.0f)
            f += 1.0f;
        return f * period;
    }

    static int Round(float v) { return static_cast<int>(std::nearbyint(v)); }

    uint m_iSizeX = 0;
    uint m_iSizeY = 0;
    T* m_pData = nullptr;
    bool m_bStatic = false;
};

} // namespace qlr
