// The custom game objects a world or the campaign keeps (and so reaches
// when it saves): each object at most once, in the order they came.
#pragma once

#include <algorithm>
#include <vector>

namespace qlr {
class Instance;
}

class CustomObjectSet {
public:
    // False when the object is there already (or null).
    bool Add(qlr::Instance* object)
    {
        if (!object || Contains(object))
            return false;
        m_objects.push_back(object);
        return true;
    }
    // False when the object is not there.
    bool Remove(qlr::Instance* object)
    {
        auto at = std::find(m_objects.begin(), m_objects.end(), object);
        if (at == m_objects.end())
            return false;
        m_objects.erase(at);
        return true;
    }
    bool Contains(const qlr::Instance* object) const
    {
        return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
    }
    size_t Count() const { return m_objects.size(); }
    const std::vector<qlr::Instance*>& Objects() const { return m_objects; }
    void Clear() { m_objects.clear(); }

private:
    std::vector<qlr::Instance*> m_objects;
};
