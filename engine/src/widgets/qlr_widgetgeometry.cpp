// The widget's rectangles: scaling between workspace units and pixels, the
// physical rectangle from the logical one and back, the update of a
// subtree, the hit test and the transform.
#include <cmath>

#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widget.h"
#include "widgets/qlr_widgetlock.h"

namespace qlr {

namespace {

// Where an aligned edge lands: the widget's offset v (its size size) against
// the parent's start p and extent ps; an unknown alignment leaves v as it
// is, without the parent's offset.
double PlaceAligned(WidgetAlignment align, double v, double size, double p, double ps)
{
    switch (align) {
    case WA_LEFT:
    case WA_LEFT_REF:
        return p + v;
    case WA_RIGHT:
        return p + v - size;
    case WA_CENTER:
        return p + v - size / 2.0;
    case WA_RIGHT_REF:
        return p + ps - (v + size);
    case WA_CENTER_REF:
        return p + ps / 2.0 + v - size / 2.0;
    default:
        return v;
    }
}

// The inverse of PlaceAligned for a placed edge V.
double UnplaceAligned(WidgetAlignment align, double V, double size, double p, double ps)
{
    switch (align) {
    case WA_LEFT:
    case WA_LEFT_REF:
        return V - p;
    case WA_RIGHT:
        return V - p + size;
    case WA_CENTER:
        return V - p + size / 2.0;
    case WA_RIGHT_REF:
        return p + ps - (size + V);
    case WA_CENTER_REF:
        return (V + size / 2.0) - (p + ps / 2.0);
    default:
        return V;
    }
}

} // namespace

bool Widget::InsideTexture() const
{
    for (const Widget* w = this; w; w = w->m_pParent) {
        if (w->HasType(WIDGETTYPE_RTTEXTUREWIDGET))
            return true;
    }
    return false;
}

float Widget::HScale(float x) const
{
    return InsideTexture() ? x : m_pManager->HScale(x);
}

float Widget::VScale(float y) const
{
    return InsideTexture() ? y : m_pManager->VScale(y);
}

void Widget::Scale(float& x, float& y) const
{
    if (InsideTexture())
        return;
    x = m_pManager->HScale(x);
    y = m_pManager->VScale(y);
}

void Widget::Unscale(float& x, float& y) const
{
    if (InsideTexture())
        return;
    x = m_pManager->HUnscale(x);
    y = m_pManager->VUnscale(y);
}

Rect2D Widget::ParentRect() const
{
    if (m_pParent)
        return m_pParent->m_PhysicalRect;
    return Rect2D{0.0f, 0.0f, static_cast<float>(m_pManager->GetWidth()),
                  static_cast<float>(m_pManager->GetHeight())};
}

Rect2D Widget::ComputePhysicalRect(const Rect2D& logical, const Rect2D& parent) const
{
    const double w = logical.width, h = logical.height;
    double sw = w, sh = h;
    if (!IsFlagSet(WF_EXACTSIZE)) {
        float fw = logical.width, fh = logical.height;
        Scale(fw, fh);
        sw = fw;
        sh = fh;
        const int W = m_pManager->GetWidth(), H = m_pManager->GetHeight();
        const int Ww = m_pManager->GetWorkspaceWidth(), Wh = m_pManager->GetWorkspaceHeight();
        const float rh = Wh ? static_cast<float>(H) / static_cast<float>(Wh) : 0.0f;
        const float rw = Ww ? static_cast<float>(W) / static_cast<float>(Ww) : 0.0f;
        switch (GetAspectFix()) {
        case WAF_FIXWIDTH:
            if (h != 0.0)
                sw = static_cast<float>((w / h) * sh);
            break;
        case WAF_INSIDE:
            if (w != 0.0 && h != 0.0) {
                if (rh <= rw)
                    sw = static_cast<float>((w / h) * sh);
                else
                    sh = static_cast<float>((h / w) * sw);
            }
            break;
        case WAF_OUTSIDE:
            if (w != 0.0 && h != 0.0) {
                if (rh <= rw)
                    sh = static_cast<float>((h / w) * sw);
                else
                    sw = static_cast<float>((w / h) * sh);
            }
            break;
        default:
            break;
        }
    }
    float fx = logical.x, fy = logical.y;
    if (!IsFlagSet(WF_EXACTPOS))
        Scale(fx, fy);
    double X = PlaceAligned(GetHorizontalAlignment(), fx, sw, parent.x, parent.width);
    double Y = PlaceAligned(GetVerticalAlignment(), fy, sh, parent.y, parent.height);
    if (IsFlagSet(WF_KEEPSAFEZONE) && m_pManager->KeepSafeZone()) {
        const double Ww = static_cast<uint>(m_pManager->GetWorkspaceWidth());
        const double Wh = static_cast<uint>(m_pManager->GetWorkspaceHeight());
        X = std::fmax(X, 0.05 * Ww);
        Y = std::fmax(Y, 0.05 * Wh);
        if (X + sw > 0.95 * Ww)
            X = 0.95 * Ww - sw;
        if (Y + sh > 0.95 * Wh)
            Y = 0.95 * Wh - sh;
    }
    return Rect2D{static_cast<float>(X), static_cast<float>(Y), static_cast<float>(sw), static_cast<float>(sh)};
}

Rect2D Widget::ComputeLogicalRect(const Rect2D& physical) const
{
    const Rect2D parent = ParentRect();
    const double x = UnplaceAligned(GetHorizontalAlignment(), physical.x, physical.width, parent.x, parent.width);
    const double y = UnplaceAligned(GetVerticalAlignment(), physical.y, physical.height, parent.y, parent.height);
    Rect2D out{static_cast<float>(x), static_cast<float>(y), physical.width, physical.height};
    if (!IsFlagSet(WF_EXACTPOS))
        Unscale(out.x, out.y);
    if (!IsFlagSet(WF_EXACTSIZE))
        Unscale(out.width, out.height);
    return out;
}

void Widget::r_Update(const Rect2D* parent)
{
    const Rect2D frame = parent ? *parent
                                : Rect2D{0.0f, 0.0f, static_cast<float>(m_pManager->GetWidth()),
                                         static_cast<float>(m_pManager->GetHeight())};
    m_PhysicalRect = ComputePhysicalRect(m_Rect, frame);
    for (Widget* child = m_pChildren; child; child = child->m_pSibling) {
        if (child->m_pManager)
            child->r_Update(&m_PhysicalRect);
    }
}

void Widget::Update()
{
    if (!m_pManager)
        return;
    WidgetLock guard(Mutex(m_pManager));
    if (m_pParent) {
        const Rect2D parent = m_pParent->m_PhysicalRect;
        r_Update(&parent);
    } else {
        r_Update(nullptr);
    }
}

void Widget::SetHorizontalAlignment(WidgetAlignment align, bool update)
{
    WidgetLock guard(Mutex(m_pManager));
    m_iFlags = (m_iFlags & ~WF_HALIGN_MASK) | ((static_cast<uint>(align) & 7u) << WF_HALIGN_SHIFT);
    if (update)
        Update();
}

void Widget::SetVerticalAlignment(WidgetAlignment align, bool update)
{
    WidgetLock guard(Mutex(m_pManager));
    m_iFlags = (m_iFlags & ~WF_VALIGN_MASK) | ((static_cast<uint>(align) & 7u) << WF_VALIGN_SHIFT);
    if (update)
        Update();
}

void Widget::SetAspectFix(WidgetAspectFix fix, bool update)
{
    WidgetLock guard(Mutex(m_pManager));
    m_iFlags = (m_iFlags & ~WF_ASPECT_MASK) | ((static_cast<uint>(fix) & 3u) << WF_ASPECT_SHIFT);
    if (update)
        Update();
}

void Widget::SetPos(const Rect2D& rect, bool update)
{
    WidgetLock guard(Mutex(m_pManager));
    if (rect.x == m_Rect.x && rect.y == m_Rect.y && rect.width == m_Rect.width && rect.height == m_Rect.height)
        return;
    m_Rect = rect;
    if (update)
        Update();
}

void Widget::SetPos(float x, float y, bool update)
{
    SetPos(Rect2D{x, y, m_Rect.width, m_Rect.height}, update);
}

void Widget::SetSize(float width, float height, bool update)
{
    SetPos(Rect2D{m_Rect.x, m_Rect.y, width, height}, update);
}

void Widget::SetPosViewDist(float x, float y, float viewDist, bool update)
{
    WidgetLock guard(Mutex(m_pManager));
    if (x == m_Rect.x && y == m_Rect.y && viewDist == m_fViewDist)
        return;
    m_Rect.x = x;
    m_Rect.y = y;
    m_fViewDist = viewDist;
    if (update)
        Update();
}

Rect2D Widget::GetPixelRect(const Rect2D& r)
{
    const float x = std::floor(r.x), y = std::floor(r.y);
    return Rect2D{x, y, std::floor(x + r.width) - x, std::floor(y + r.height) - y};
}

bool Widget::PointerQuery(int x, int y) const
{
    if (!IsVisible() || IsFlagSet(WF_IGNOREPOINTER))
        return false;
    const double fx = x, fy = y;
    const Rect2D& r = m_PhysicalRect;
    return fx >= r.x && fy >= r.y && fx <= static_cast<double>(r.x) + r.width &&
           fy <= static_cast<double>(r.y) + r.height;
}

void Widget::SetRotation(float x, float y, float angle)
{
    WidgetLock guard(Mutex(m_pManager));
    if (!IsFlagSet(WF_EXACTPOS))
        Scale(x, y);
    const double a = static_cast<double>(angle) * 3.1415927 / 180.0;
    const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
    m_Transform[0][0] = c;
    m_Transform[0][1] = -s;
    m_Transform[0][2] = 0.0f;
    m_Transform[0][3] = x - c * x + s * y;
    m_Transform[1][0] = s;
    m_Transform[1][1] = c;
    m_Transform[1][2] = 0.0f;
    m_Transform[1][3] = y - s * x - c * y;
    m_Transform[2][0] = 0.0f;
    m_Transform[2][1] = 0.0f;
    m_Transform[2][2] = 1.0f;
    m_Transform[2][3] = 0.0f;
    m_iFlags |= WF_TRANSFORM;
}

void Widget::SetTransform(const Matrix43& m)
{
    WidgetLock guard(Mutex(m_pManager));
    float tx = m.m[3].x, ty = m.m[3].y;
    if (!IsFlagSet(WF_EXACTPOS) && m_pManager)
        Scale(tx, ty);
    const float axes[3][3] = {{m.m[0].x, m.m[1].x, m.m[2].x}, {m.m[0].y, m.m[1].y, m.m[2].y},
                              {m.m[0].z, m.m[1].z, m.m[2].z}};
    for (uint r = 0; r < 3; ++r) {
        for (uint c = 0; c < 3; ++c)
            m_Transform[r][c] = axes[r][c];
    }
    m_Transform[0][3] = tx;
    m_Transform[1][3] = ty;
    m_Transform[2][3] = m.m[3].z;
    m_iFlags |= WF_TRANSFORM;
}

} // namespace qlr
