// One brightness measure of the HDR measurement: a ring of three occlusion
// queries that count the pixels of the measure pass which one channel
// (selector) of the reduced image lets through. A measure reads the answer
// of an earlier frame (one or two frames old) without waiting for the
// graphics card; until one is there it answers the default it is given.
#pragma once

#include "qlr_api.h"

namespace qlr {

class PostProcessEffectDX9;
class Renderer;
class RenderQuery;
class Texture;

class QLR_API LumQuerySet {
public:
    static constexpr uint QUERIES = 3;
    // The measure pass draws 256 x 4 pixels: a count of more than
    // 4 x 256 + 3 is no brightness.
    static constexpr uint MAX_VALUE = 256;

    LumQuerySet(float r, float g, float b, float a);
    ~LumQuerySet();
    LumQuerySet(const LumQuerySet&) = delete;
    LumQuerySet& operator=(const LumQuerySet&) = delete;

    // Draws the measure pass with the level texture on stage 1 and the
    // selector in c0 inside the current query, then answers the newest
    // result that is ready, or `fallback`. The measure pass's shaders,
    // target and coordinates are set by the caller.
    int Measure(Renderer* renderer, const PostProcessEffectDX9* effect, Texture* level, int fallback);

    bool IsReady() const { return m_bReady; }
    uint GetIndex() const { return m_iIndex; }
    const float* GetSelector() const { return m_Selector; }

private:
    // Creates the three queries; none when one of them cannot be made.
    bool MakeQueries(Renderer* renderer);
    void ReleaseQueries();

    bool m_bReady = false;
    RenderQuery* m_Queries[QUERIES] = {};
    bool m_bIssued[QUERIES] = {};
    uint m_iIndex = 0;
    float m_Selector[4];
};

} // namespace qlr
