// One entry of a flexible list box: the text its row's message shows, the
// parameters the text refers to, and the number of lines the message needs,
// fixed when the entry is made. The list owns its items and deletes them
// through the virtual destructor.
#pragma once
#include <cstdint>
#include <vector>

#include "common/qlr_strings.h"

class FlexibleListboxItem {
public:
    // The caller's scratch list from which GetParams may build its array.
    using ParamScratch = std::vector<const char*>;

    explicit FlexibleListboxItem(uint8_t lineCount) : m_lineCount(lineCount) {}
    virtual ~FlexibleListboxItem() = default;
    FlexibleListboxItem(const FlexibleListboxItem&) = delete;
    FlexibleListboxItem& operator=(const FlexibleListboxItem&) = delete;

    // The text (a localisation key or markup, possibly with %1, %2 ...).
    virtual void GetText(qlr::String& text) const = 0;
    // A null-terminated list of parameters for the text, which may live in
    // scratch; null for none.
    virtual const char* const* GetParams(ParamScratch& scratch) const = 0;

    uint8_t GetLineCount() const { return m_lineCount; }

private:
    uint8_t m_lineCount;
};
