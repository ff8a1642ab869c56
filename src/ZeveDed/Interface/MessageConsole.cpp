#include "ZeveDed/Interface/MessageConsole.h"

#include "ZeveDed/GUI/GameConsoleWidget.h"
#include "ZeveDed/Shell/LayoutFiles.h"
#include "core/qlr_logseam.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widget.h"

MessageConsole::~MessageConsole()
{
    Release();
}

bool MessageConsole::Load()
{
    Release();
    qlr::Widget* root = AttachLayoutFile(m_widgets, LAYOUT, nullptr);
    if (!root)
        return false;
    Attach(root);
    m_ownsRoot = true;
    return m_console != nullptr;
}

void MessageConsole::Attach(qlr::Widget* root)
{
    Release();
    m_root = root;
    m_console = root ? GameConsoleWidget::SafeCast(root->FindAnyWidget(qlr::CStr(CONSOLE))) : nullptr;
    if (m_root)
        m_root->Show(false);
}

void MessageConsole::Release()
{
    m_queue.clear();
    m_console = nullptr;
    if (m_root && m_ownsRoot) {
        if (!m_root->GetParent() && m_widgets)
            m_widgets->RemoveChild(m_root);
        m_root->DestroyWithChildren();
    }
    m_root = nullptr;
    m_ownsRoot = false;
    m_sinceFed = FeedInterval;
}

void MessageConsole::Queue(const char* text, const std::vector<std::string>& args)
{
    if (!m_console)
        return;
    Message message{text ? text : "", {}};
    for (const std::string& arg : args) {
        if (arg.empty())
            break;
        message.args.push_back(arg);
    }
    m_queue.push_back(std::move(message));
    while (m_queue.size() > MaxQueued)
        m_queue.pop_front();
}

void MessageConsole::Update(float timeSlice)
{
    if (!m_console)
        return;
    m_sinceFed += timeSlice;
    if (!m_queue.empty() && m_sinceFed >= FeedInterval) {
        const Message& next = m_queue.front();
        std::vector<const char*> params;
        for (const std::string& arg : next.args)
            params.push_back(arg.c_str());
        params.push_back(nullptr);
        m_console->AddMessage(next.text.c_str(), Colour, next.args.empty() ? nullptr : params.data());
        qlr::LogSeamF(0, "Message console: '%s' shown, %u waiting", next.text.c_str(),
                      unsigned(m_queue.size() - 1));
        m_queue.pop_front();
        m_sinceFed = 0.0f;
    }
    m_console->Update(timeSlice);
    if (m_root)
        m_root->Show(!m_console->IsEmpty());
}

void MessageConsole::Clear()
{
    m_queue.clear();
    m_sinceFed = FeedInterval;
    if (m_console)
        m_console->Clear();
    if (m_root)
        m_root->Show(false);
}

bool MessageConsole::IsShown() const
{
    return m_root && m_root->IsVisible();
}
