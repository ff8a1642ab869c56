// Reads arbitrary bytes as the clipboard's text pasted (Control+V) through
// the input device into a focused edit box, then as editing keys and typed
// characters: the bytes up to the first zero are the clipboard, each pair
// after it a key (scan codes and virtual-key codes alike) or a character.
// The paste decodes UTF-8 or takes bytes one by one, the box never holds a
// control character, and its caret stays within its text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "fuzz_bytes.h"
#include "input/qlr_wininputdevice.h"
#include "plat_input.h"
#include "plat_shell.h"
#include "plat_window.h"
#include "widgets/qlr_editboxwidget.h"

using namespace qlr;

namespace {

struct PasteSetup {
    PasteSetup()
    {
        SetLogSeamSink([](int, const char*, void*) {}, nullptr);
        g_pStatic = CreateStaticBuffer(1 << 16, SBF_THREADSAFE);
        window = plat::Window::Create("paste", plat::WS_FULLSCREEN, 640, 480, nullptr, nullptr);
        source.AttachWindow(window);
        plat::SetInputSource(&source);
        device = new WinInputDevice();
        if (!device->Init(window))
            std::abort();
    }
    // Hands the device the window's messages.
    void Pump()
    {
        plat::Message message;
        while (window->PeekMessage(&message))
            device->Message(window, message.message, message.wParam, message.lParam);
    }
    plat::Window* window = nullptr;
    plat::ScriptedInputSource source;
    WinInputDevice* device = nullptr;
};

void Check(const EditBoxWidget& box)
{
    const WString& text = box.GetText();
    if (box.GetCaret() > text.Length())
        std::abort();
    for (uint i = 0; i < text.Length(); ++i) {
        if (static_cast<uint>(text[static_cast<int>(i)]) < 32)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static PasteSetup* setup = new PasteSetup();
    const size_t end = std::find(data, data + size, uint8_t(0)) - data;
    const std::string clipboard(reinterpret_cast<const char*>(data), end);

    auto* box = new EditBoxWidget();
    setup->device->SetKeyboardListener(box);
    plat::SetClipboardText(clipboard.c_str());
    setup->source.KeyDown(plat::VK_LCONTROL);
    setup->source.KeyDown('V');
    setup->Pump();
    setup->source.KeyUp('V');
    setup->source.KeyUp(plat::VK_LCONTROL);
    setup->Pump();
    Check(*box);
    // Every byte of the paste is a character once, or a sequence of two to
    // four is one (two for those past U+FFFF): never more than the bytes.
    if (box->GetText().Length() > clipboard.size())
        std::abort();

    fuzz_bytes::FuzzBytes in(data + std::min(size, end + 1), size - std::min(size, end + 1));
    while (in.More()) {
        const uint8_t what = in.Byte();
        const uint8_t value = in.Byte();
        if (what & 1)
            box->OnKey(value, 0);
        else
            box->OnChar(static_cast<uint>(what) << 7 | value);
        Check(*box);
    }
    setup->device->SetKeyboardListener(nullptr);
    box->Destroy();
    return 0;
}
