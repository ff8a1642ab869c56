// Command-line parameters of the engine.
#include <cstring>

#include "shell/qlr_engine.h"

namespace qlr {

namespace {

// One token: skips spaces and tabs, then runs to the next space. A token
// that starts with a quote loses its first and last characters; quotes do
// not protect spaces. `text` moves past the token.
BaseString<CStrTraits> NextToken(const char*& text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    const char* start = text;
    while (*text && *text != ' ')
        ++text;
    uint length = static_cast<uint>(text - start);
    BaseString<CStrTraits> token;
    if (length && *start == '"') {
        // A lone quote leaves nothing.
        if (length >= 2)
            token.Assign(start + 1, length - 2);
    } else {
        token.Assign(start, length);
    }
    return token;
}

} // namespace

void Engine::ParseParams(const char* commandLine)
{
    const char* text = commandLine ? commandLine : "";
    BaseString<CStrTraits> token = NextToken(text);
    while (!token.IsEmpty()) {
        ParamPair pair;
        BaseString<CStrTraits> next;
        bool haveNext = false;
        if (token[0] == '-') {
            pair.key.Assign(token.cstr() + 1, token.Length() - 1);
            next = NextToken(text);
            if (!next.IsEmpty() && next[0] != '-')
                pair.value = next;
            else
                haveNext = true;
        } else {
            pair.key = token;
        }
        m_Params.Insert(pair); // a key given twice keeps its first value
        token = haveNext ? next : NextToken(text);
    }
    if (GetParam(CStr("alwaysupdate")))
        m_bForceUpdate = true;
}

const char* Engine::GetParam(CStr key) const
{
    if (key.IsNull())
        return nullptr;
    ParamPair probe;
    probe.key = key.cstr();
    int at = m_Params.Find(probe);
    if (at < 0)
        return nullptr;
    const ParamPair& pair = m_Params[static_cast<uint>(at)];
    return pair.value.IsEmpty() ? pair.key.cstr() : pair.value.cstr();
}

void Engine::AppendParam(CStr key, CStr value)
{
    ParamPair pair;
    pair.key = key.cstr() ? key.cstr() : "";
    pair.value = value.cstr() ? value.cstr() : "";
    m_Params.Insert(pair);
}

} // namespace qlr
