// A credits line showing an image file, in white, as wide as given.
#pragma once

#include <string>

#include "ZeveDed/Shell/CreditsLine.h"

class CreditsImageLine : public CreditsLine {
public:
    CreditsImageLine(int top, int height, const char* file, int width)
        : CreditsLine(top, height), m_file(file ? file : ""), m_width(width)
    {
    }
    bool IsImageLine() const override { return true; }
    qlr::Widget* CreateWidget(qlr::IWidgetManager* widgets, qlr::Widget* parent, int screenWidth) override;
    int GetWidth(int) const override { return m_width; }

private:
    std::string m_file;
    int m_width;
};
