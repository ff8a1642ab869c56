// The process-wide pool of the point arrays navigation paths use for a
// moment while they finish a build or apply a repair. Each place that uses
// it draws a key once (NewKey); a lease takes the first free entry of that
// key (or a new one), empty but with the capacity it had, and frees it when
// it ends. Two threads at one place get entries of their own.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "AILib/PathPoint.h"

class NavPathScratch {
public:
    static int NewKey();

    class Lease {
    public:
        explicit Lease(int key);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        std::vector<PathPoint>* operator->() const { return m_points; }
        std::vector<PathPoint>& operator*() const { return *m_points; }

    private:
        std::atomic<int>* m_inUse;
        std::vector<PathPoint>* m_points;
    };

private:
    struct Entry {
        int key;
        std::atomic<int> inUse{0};
        std::vector<PathPoint> points;
    };

    static NavPathScratch& Get();

    std::mutex m_lock;
    std::vector<std::unique_ptr<Entry>> m_entries;
};
