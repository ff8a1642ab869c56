#include "TextWithArgs.h"

#include <vector>

#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"

namespace {

unsigned CountArgs(const char* const* args, unsigned limit)
{
    unsigned n = 0;
    if (args)
        while (n < limit && args[n])
            ++n;
    return n;
}

} // namespace

unsigned TextWithArgs::GetNumArgs() const
{
    return CountArgs(m_args, MAX_ARGS);
}

void TextWithArgs::Clear()
{
    m_text = "";
    delete[] m_args;
    m_args = nullptr;
}

void TextWithArgs::Set(const char* text, const char* const* args)
{
    // The list may be this record's own (or point into it): copy it first.
    const unsigned n = CountArgs(args, MAX_ARGS);
    if (n == MAX_ARGS && args[n])
        qlr::LogSeamF(3, "Text \"%s\" has more than %u arguments; the rest are dropped", text ? text : "",
                      MAX_ARGS);
    const char** copy = nullptr;
    if (n) {
        copy = new const char*[n + 1];
        for (unsigned i = 0; i < n; ++i)
            copy[i] = args[i];
        copy[n] = nullptr;
    }
    const qlr::String keep(text ? text : "");
    Clear();
    m_text = keep;
    m_args = copy;
}

void TextWithArgs::Assign(const TextWithArgs& other)
{
    Set(other.m_text.cstr(), other.m_args);
}

void TextWithArgs::Write(qlr::SerializeOutputAdapter& out) const
{
    out.WriteString(m_text.cstr());
    const unsigned n = GetNumArgs();
    out.WriteUInt8(static_cast<unsigned char>(n));
    for (unsigned i = 0; i < n; ++i)
        out.WriteString(m_args[i]);
}

void TextWithArgs::Read(qlr::SerializeInputAdapter& in)
{
    const char* text = in.ReadString();
    const qlr::String keptText(text ? text : "");
    const unsigned n = in.ReadUInt8();
    std::vector<const char*> list;
    for (unsigned i = 0; i < n && !in.HasReadError(); ++i) {
        const char* arg = in.ReadString();
        // The pool gives null only without a pool; an argument it cannot
        // keep would end the list early, so the read counts as broken.
        const char* pooled = arg ? qlr::CStr(arg).Static().cstr() : nullptr;
        if (!pooled) {
            in.SetReadError();
            break;
        }
        list.push_back(pooled);
    }
    if (in.HasReadError()) {
        Clear();
        return;
    }
    list.push_back(nullptr);
    Set(keptText.cstr(), n ? list.data() : nullptr);
}
