// Numbered lines of wide text drawn one line height apart; SetTextEx can
// break a text into the lines that fit the widget's width (at most
// MAX_LINES of them), at blanks, "-", ":" and the forced break "|", cutting
// words wider than the widget into pieces that end with "-".
#pragma once
#include "common/qlr_containers.h"
#include "widgets/qlr_textwidget.h"

namespace qlr {

class QLR_API MultilineTextWidget : public TextWidget {
    QLR_TYPE_INFO(MultilineTextWidget, TextWidget, WIDGETTYPE_MULTILINETEXTWIDGET)
public:
    static constexpr uint CLASS_TYPE_ID = 3002;
    // The lines wrapping may fill.
    static constexpr uint MAX_LINES = 64;
    // The list never grows past this many lines: a line number beyond it
    // (a script's negative number, say) is refused.
    static constexpr uint MAX_STORED_LINES = 65536;
    // SetTextEx's flags.
    enum : uint {
        TEXT_WRAP = 1,
        TEXT_CLEAR = 2,
    };
    // The characters of one wrapped line, the terminator aside.
    static constexpr uint LINE_ROOM = 1023;

    MultilineTextWidget() = default;
    ~MultilineTextWidget() override;

    void Render(const DrawContext& ctx) override;
    uint GetClassTypeID() const override { return CLASS_TYPE_ID; }
    void InitFromSource(const WidgetSource* source) override;

    using TextWidget::SetText;
    using TextWidget::SetTextEx;
    // The line (the list grown to it) becomes the bytes of text widened;
    // 1, or 0 for a line beyond MAX_STORED_LINES.
    int SetText(uint line, const char* text);
    // The expansion of text with values stored at line, or with TEXT_WRAP
    // wrapped into lines from line on; TEXT_CLEAR empties the lines from
    // line to the end first. Without wrapping the result is line; wrapped,
    // the index of the last line written, or the one after it when the text
    // ends with a forced break or a cut word, or MAX_LINES when the lines
    // ran out. 0 without a font or room.
    int SetTextEx(uint line, const char* text, uint flags, const char* const* values);
    // Empties every line; the count stays.
    void Clear() override;
    // Empties count lines from first, growing the list to reach them.
    void Clear(uint first, uint count);

    uint GetNumLines() const { return m_Lines.Count(); }
    // The line, or an empty text for a line beyond the list.
    const WString& GetLine(uint line) const;

private:
    // Grows the list to hold line; false beyond MAX_STORED_LINES.
    bool Reach(uint line);
    // Stores length characters, without their outer blanks, at line.
    void StoreLine(uint line, const wchar* text, uint length);
    int Wrap(uint line, const WString& text);

    Array<WString> m_Lines;
};

} // namespace qlr
