// Marked-up text laid out into positioned segments: runs of words in the
// widget's colour, "{text value=... color=...}" tags in colours of their
// own and "{image id=...}" tags showing images of the image sets. Lines
// break at the widget's width and at "|"; with WF_CENTER every line is
// centred. Tags of other names go to the owner's TagTranslator, which may
// rewrite each into a built-in one once.
#pragma once
#include <vector>

#include "common/qlr_containers.h"
#include "common/qlr_sstring.h"
#include "widgets/qlr_imagedef.h"
#include "widgets/qlr_textwidget.h"

namespace qlr {

class Texture;

class QLR_API RichTextWidget : public TextWidget {
    QLR_TYPE_INFO(RichTextWidget, TextWidget, WIDGETTYPE_RICHTEXTWIDGET)
public:
    static constexpr uint CLASS_TYPE_ID = 3003;
    // The bytes a tag may take in UTF-8; a longer tag is dropped.
    static constexpr uint TAG_ROOM = 255;

    struct RichTextAttribute {
        SString<64> name;
        SString<256> value;
    };

    class QLR_API Segment {
    public:
        QLR_MEMORY_OPERATORS
        Segment() = default;
        Segment(const Segment&) = delete;
        Segment& operator=(const Segment&) = delete;
        virtual ~Segment() = default;
        virtual float GetWidth() const = 0;
        virtual bool IsImage() const = 0;

        int line = 0;
        // The top-left corner from the widget's physical top-left, pixels.
        float x = 0.0f, y = 0.0f;
    };

    class QLR_API TextSegment : public Segment {
    public:
        float GetWidth() const override { return width; }
        bool IsImage() const override { return false; }

        WString text;
        float width = 0.0f;
        uint colour = 0;
    };

    class QLR_API ImageSegment : public Segment {
    public:
        ~ImageSegment() override;
        float GetWidth() const override { return image ? image->width : 0.0f; }
        bool IsImage() const override { return true; }

        // One reference held.
        Texture* texture = nullptr;
        const ImageDef* image = nullptr;
    };

    using Line = Array<Segment*>;

    class QLR_API TagTranslator {
    public:
        virtual ~TagTranslator() = default;
        // True when it rewrote the tag's name and attributes into a built-in
        // tag; false for a tag it does not know.
        virtual bool Translate(SString<64>& name, Array<RichTextAttribute>& attributes) = 0;
    };

    RichTextWidget() = default;
    ~RichTextWidget() override;

    void Render(const DrawContext& ctx) override;
    uint GetClassTypeID() const override { return CLASS_TYPE_ID; }
    void InitFromSource(const WidgetSource* source) override;

    using TextWidget::SetTextEx;
    // Lays out the expansion of text with values; flags has no effect. The
    // index of the last line, or 0 without a font or room.
    int SetTextEx(const char* text, uint flags, const char* const* values);
    // Deletes every segment.
    void Clear() override;
    void SetTagTranslator(TagTranslator* translator) { m_pTranslator = translator; }
    bool IsEmpty() const { return m_TextSegments.Count() == 0 && m_ImageSegments.Count() == 0; }
    void SetTextColor(uint colour);
    // The widest line: the largest sum of the widths of one line's segments.
    float CalcContentWidth() const;

    uint GetNumLines() const { return m_iLineCount; }
    uint GetNumTextSegments() const { return m_TextSegments.Count(); }
    const TextSegment* GetTextSegment(uint index) const
    {
        return static_cast<const TextSegment*>(m_TextSegments[index]);
    }
    uint GetNumImageSegments() const { return m_ImageSegments.Count(); }
    const ImageSegment* GetImageSegment(uint index) const
    {
        return static_cast<const ImageSegment*>(m_ImageSegments[index]);
    }

    // Splits a tag's inside into its name (at most 63 characters kept) and
    // attributes name="value" (names of at most 63, values of at most 255);
    // false when the tag has no name.
    static bool ParseTag(const char* tag, SString<64>& name, Array<RichTextAttribute>& attributes);

    // Makes an outside value (a player's name, a chat line) safe to expand
    // into markup: "{", "}", "|" and the double quote either go (strip) or
    // become "(", ")", "/" and "'". Answers out's text.
    static const char* MakePlainValue(String& out, const char* value, bool strip);

private:
    Segment* CreateSegmentFromTag(const char* tag, bool allowTranslation);
    Segment* CreateTextSegment(const char* text, uint colour);
    Segment* CreateImageSegment(const char* reference);
    // One line per line of the layout, each with its text segments, then
    // its image segments.
    void GetLines(std::vector<Line>& lines) const;
    void CenterLines(float available);
    void RenderStrings(const DrawContext& ctx);
    void RenderImages(const DrawContext& ctx);

    TagTranslator* m_pTranslator = nullptr;
    Array<Segment*> m_TextSegments;
    Array<Segment*> m_ImageSegments;
    uint m_iLineCount = 0;
};

} // namespace qlr
