// A widget style: for every visual state of a widget class and every image
// piece (item) of its frame, the index of an image in the style's image set
// (0: no image). Entries are stored state by state. A state counts as used
// once an item other than the class's first has been given to it.
#pragma once
#include "core/qlr_item.h"
#include "widgets/qlr_imagedef.h"

namespace qlr {

class ImageSet;

class QLR_API WidgetStyle : public Item {
public:
    static constexpr uint NO_ITEM = 0xFFFFFFFFu;

    WidgetStyle(uint states, uint items);
    ~WidgetStyle() override;
    WidgetStyle(const WidgetStyle&) = delete;
    WidgetStyle& operator=(const WidgetStyle&) = delete;

    // Takes a reference to the set and gives back the one held before.
    void SetImageSet(ImageSet* set);
    ImageSet* GetImageSet() const { return m_pImageSet; }
    // Out-of-range states and items are ignored (and read as 0).
    void SetImageIndex(uint state, uint item, uint image);
    uint GetImageIndex(uint state, uint item) const;
    // The style must have an image set; an index past the set's images
    // reads as the empty image.
    const ImageDef& GetImage(uint state, uint item) const;
    bool IsStateUsed(uint state) const { return state < m_iNumStates && m_pItemCounts[state] != 0; }
    uint GetNumStates() const { return m_iNumStates; }
    uint GetNumItems() const { return m_iNumItems; }

private:
    ImageSet* m_pImageSet = nullptr;
    uint* m_pImages = nullptr;
    uint* m_pItemCounts = nullptr;
    uint m_iNumStates = 0;
    uint m_iNumItems = 0;
};

// A button's style: the pixels added to its caption's vertical position.
class QLR_API ButtonWidgetStyle : public WidgetStyle {
public:
    ButtonWidgetStyle(uint states, uint items) : WidgetStyle(states, items) {}
    void SetVerticalOffset(int offset) { m_iVerticalOffset = offset; }
    int GetVerticalOffset() const { return m_iVerticalOffset; }

private:
    int m_iVerticalOffset = 0;
};

} // namespace qlr
