#include "particles/qlr_lumqueryset.h"

#include "particles/qlr_postprocesspasses.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendquery.h"

namespace qlr {

LumQuerySet::LumQuerySet(float r, float g, float b, float a) : m_Selector{r, g, b, a} {}

LumQuerySet::~LumQuerySet()
{
    ReleaseQueries();
}

void LumQuerySet::ReleaseQueries()
{
    for (uint i = 0; i < QUERIES; ++i) {
        SafeReleaseDeviceResource(m_Queries[i]);
        m_bIssued[i] = false;
    }
    m_bReady = false;
}

bool LumQuerySet::MakeQueries(Renderer* renderer)
{
    for (uint i = 0; i < QUERIES; ++i) {
        m_Queries[i] = renderer->CreateQuery(RENDERQUERY_OCCLUSION);
        // The renderer hands out a query object even when the device
        // refused it; such a query can never count.
        if (!m_Queries[i] || !m_Queries[i]->GetD3DQuery()) {
            ReleaseQueries();
            return false;
        }
    }
    m_bReady = true;
    return true;
}

int LumQuerySet::Measure(Renderer* renderer, const PostProcessEffectDX9* effect, Texture* level, int fallback)
{
    if (!renderer || (!m_bReady && !MakeQueries(renderer)))
        return fallback;
    renderer->SetTexture(1, level);
    renderer->SetPixelShaderConstantF(0, m_Selector, 1);
    RenderQuery* current = m_Queries[m_iIndex];
    m_bIssued[m_iIndex] = false;
    current->Issue(RenderQuery::ISSUE_BEGIN);
    DrawScreenQuad(effect);
    current->Issue(RenderQuery::ISSUE_END);
    m_bIssued[m_iIndex] = true;

    int answer = fallback;
    for (uint back = 1; back < QUERIES; ++back) {
        const uint i = (m_iIndex + QUERIES - back) % QUERIES;
        uint pixels = 0;
        if (!m_bIssued[i] || m_Queries[i]->GetData(&pixels, sizeof pixels, 0) != 0)
            continue;
        const uint value = pixels / 4;
        if (value <= MAX_VALUE) {
            answer = static_cast<int>(value);
            break;
        }
    }
    m_iIndex = (m_iIndex + 1) % QUERIES;
    return answer;
}

} // namespace qlr
