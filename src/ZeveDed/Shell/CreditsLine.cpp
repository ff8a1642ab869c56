#include "ZeveDed/Shell/CreditsLine.h"

#include "widgets/qlr_widget.h"

CreditsLine::~CreditsLine()
{
    DestroyWidget();
}

void CreditsLine::DestroyWidget()
{
    if (m_widget)
        m_widget->DestroyWithChildren();
    m_widget = nullptr;
}
