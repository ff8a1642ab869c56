// The shader compiler stand-in: a bounded C-style preprocessor and the blob
// it emits.
#include "plat_gfx9_shader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace plat::gfx9 {

// ---- Blobs -------------------------------------------------------------------------

Blob* Blob::Create(const void* data, uint32_t size)
{
    Blob* blob = new Blob;
    blob->m_pBytes = static_cast<uint8_t*>(std::calloc(size ? size : 1, 1));
    blob->m_iSize = size;
    if (data && size)
        std::memcpy(blob->m_pBytes, data, size);
    return blob;
}

Blob::~Blob()
{
    std::free(m_pBytes);
}

uint32_t ProfileVersion(const char* profile)
{
    if (!profile)
        return 0;
    struct Entry {
        const char* name;
        uint32_t version;
    };
    static const Entry table[] = {{"vs_2_0", VertexShaderVersion(2, 0)}, {"vs_2_a", VertexShaderVersion(2, 1)},
                                  {"vs_3_0", VertexShaderVersion(3, 0)}, {"ps_2_0", PixelShaderVersion(2, 0)},
                                  {"ps_2_a", PixelShaderVersion(2, 1)},  {"ps_3_0", PixelShaderVersion(3, 0)}};
    for (const Entry& e : table)
        if (std::strcmp(e.name, profile) == 0)
            return e.version;
    return 0;
}

namespace {

// Bounds that keep hostile sources finite.
constexpr size_t MAX_INCLUDE_DEPTH = 32;
constexpr size_t MAX_INCLUDES = 256;
constexpr size_t MAX_OUTPUT = 4u << 20;
constexpr int MAX_EXPANSION_DEPTH = 64;
constexpr int MAX_EXPRESSION_DEPTH = 200;

bool IsIdentStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsIdentChar(char c)
{
    return IsIdentStart(c) || (c >= '0' && c <= '9');
}
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

struct Macro {
    bool function = false;
    std::vector<std::string> params;
    std::string body;
};

struct CompileError {
    std::string text;
};

// One file being read: its text with comments blanked and continued lines
// joined, split into lines.
struct Frame {
    std::string name;
    std::vector<std::string> lines;
    size_t next = 0;
    const void* data = nullptr; // from the include handler, closed when done
    size_t conditionals = 0;    // depth of the conditional stack on entry
};

struct Conditional {
    bool parentActive;
    bool active;
    bool taken;
    bool elseSeen;
};

class Preprocessor {
public:
    Preprocessor(IncludeHandler* include, const char* sourceName) : m_pInclude(include)
    {
        m_MainName = sourceName && *sourceName ? sourceName : "memory";
    }
    ~Preprocessor()
    {
        for (Frame& f : m_Frames)
            if (f.data && m_pInclude)
                m_pInclude->Close(f.data);
    }

    void Define(const std::string& name, const std::string& body)
    {
        Macro m;
        m.body = body;
        m_Macros[name] = m;
    }

    // Runs the whole source; throws CompileError.
    std::string Run(const char* text, size_t length)
    {
        PushFrame(m_MainName, text, length, nullptr);
        while (!m_Frames.empty()) {
            Frame& f = m_Frames.back();
            if (f.next == f.lines.size()) {
                if (m_Conditionals.size() > f.conditionals)
                    Fail(f, "unterminated #if");
                if (f.data && m_pInclude)
                    m_pInclude->Close(f.data);
                m_Frames.pop_back();
                continue;
            }
            m_iLine = f.next + 1;
            std::string line = f.lines[f.next++];
            Line(f, line);
        }
        return m_Output;
    }

private:
    [[noreturn]] void Fail(const Frame& f, const std::string& message)
    {
        char where[64];
        std::snprintf(where, sizeof(where), "(%zu): error: ", m_iLine);
        throw CompileError{f.name + where + message};
    }

    bool Active() const { return m_Conditionals.empty() || m_Conditionals.back().active; }

    void PushFrame(const std::string& name, const char* text, size_t length, const void* data)
    {
        Frame f;
        f.name = name;
        f.data = data;
        f.conditionals = m_Conditionals.size();
        // Blank comments (keeping line breaks), join continued lines.
        std::string clean;
        clean.reserve(length);
        bool block = false;
        char quote = 0;
        for (size_t i = 0; i < length; ++i) {
            char c = text[i];
            if (c == '\0')
                c = ' ';
            if (block) {
                if (c == '*' && i + 1 < length && text[i + 1] == '/') {
                    block = false;
                    ++i;
                    clean += ' ';
                } else if (c == '\n') {
                    clean += '\n';
                }
                continue;
            }
            if (quote) {
                clean += c;
                if (c == '\\' && i + 1 < length && text[i + 1] != '\n')
                    clean += text[++i];
                else if (c == quote || c == '\n')
                    quote = 0;
                continue;
            }
            if (c == '\\' && i + 1 < length &&
                (text[i + 1] == '\n' || (text[i + 1] == '\r' && i + 2 < length && text[i + 2] == '\n'))) {
                i += text[i + 1] == '\r' ? 2 : 1;
                continue;
            }
            if (c == '/' && i + 1 < length && text[i + 1] == '/') {
                while (i < length && text[i] != '\n')
                    ++i;
                if (i < length)
                    clean += '\n';
                continue;
            }
            if (c == '/' && i + 1 < length && text[i + 1] == '*') {
                block = true;
                ++i;
                continue;
            }
            if (c == '"' || c == '\'')
                quote = c;
            clean += c;
        }
        size_t start = 0;
        for (size_t i = 0; i <= clean.size(); ++i)
            if (i == clean.size() || clean[i] == '\n') {
                if (i > start || i < clean.size())
                    f.lines.push_back(clean.substr(start, i - start));
                start = i + 1;
            }
        m_Frames.push_back(std::move(f));
        if (block) {
            m_iLine = m_Frames.back().lines.size();
            Fail(m_Frames.back(), "unterminated comment");
        }
    }

    void Emit(const std::string& text)
    {
        if (m_Output.size() + text.size() + 1 > MAX_OUTPUT)
            Fail(m_Frames.back(), "preprocessed text too long");
        m_Output += text;
        m_Output += '\n';
    }

    static std::string Trim(const std::string& s)
    {
        size_t a = 0, b = s.size();
        while (a < b && IsSpace(s[a]))
            ++a;
        while (b > a && IsSpace(s[b - 1]))
            --b;
        return s.substr(a, b - a);
    }

    void Line(Frame& f, const std::string& line)
    {
        size_t i = 0;
        while (i < line.size() && IsSpace(line[i]))
            ++i;
        if (i == line.size() || line[i] != '#') {
            if (Active())
                Emit(Expand(f, line, 0, {}));
            return;
        }
        ++i;
        while (i < line.size() && IsSpace(line[i]))
            ++i;
        size_t j = i;
        while (j < line.size() && IsIdentChar(line[j]))
            ++j;
        const std::string directive = line.substr(i, j - i);
        const std::string rest = Trim(line.substr(j));

        if (directive == "if" || directive == "ifdef" || directive == "ifndef") {
            const bool parent = Active();
            bool value = false;
            if (parent) {
                if (directive == "if")
                    value = Evaluate(f, rest);
                else
                    value = (m_Macros.count(Identifier(f, rest)) != 0) == (directive == "ifdef");
            }
            m_Conditionals.push_back({parent, parent && value, value, false});
            return;
        }
        if (directive == "elif" || directive == "else" || directive == "endif") {
            if (m_Conditionals.size() <= f.conditionals)
                Fail(f, "#" + directive + " without #if");
            Conditional& c = m_Conditionals.back();
            if (directive == "endif") {
                m_Conditionals.pop_back();
                return;
            }
            if (c.elseSeen)
                Fail(f, "#" + directive + " after #else");
            if (directive == "else") {
                c.elseSeen = true;
                c.active = c.parentActive && !c.taken;
                c.taken = true;
                return;
            }
            const bool value = c.parentActive && !c.taken && Evaluate(f, rest);
            c.active = value;
            c.taken |= value;
            return;
        }
        if (!Active())
            return;
        if (directive.empty())
            return;
        if (directive == "define")
            DefineDirective(f, rest);
        else if (directive == "undef")
            m_Macros.erase(Identifier(f, rest));
        else if (directive == "include")
            Include(f, rest);
        else if (directive == "error")
            Fail(f, "#error " + rest);
        else if (directive == "pragma" || directive == "line")
            return;
        else
            Fail(f, "unknown directive #" + directive);
    }

    std::string Identifier(const Frame& f, const std::string& text)
    {
        std::string t = Trim(text);
        if (t.empty() || !IsIdentStart(t[0]))
            Fail(f, "identifier expected");
        size_t n = 1;
        while (n < t.size() && IsIdentChar(t[n]))
            ++n;
        if (!Trim(t.substr(n)).empty())
            Fail(f, "unexpected text after '" + t.substr(0, n) + "'");
        return t.substr(0, n);
    }

    void DefineDirective(const Frame& f, const std::string& text)
    {
        if (text.empty() || !IsIdentStart(text[0]))
            Fail(f, "#define needs a name");
        size_t n = 1;
        while (n < text.size() && IsIdentChar(text[n]))
            ++n;
        Macro m;
        const std::string name = text.substr(0, n);
        if (n < text.size() && text[n] == '(') {
            m.function = true;
            size_t close = text.find(')', n);
            if (close == std::string::npos)
                Fail(f, "missing ')' in the parameters of " + name);
            std::string params = text.substr(n + 1, close - n - 1);
            size_t start = 0;
            while (!Trim(params).empty()) {
                size_t comma = params.find(',', start);
                std::string p =
                    Trim(params.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
                if (p.empty() || !IsIdentStart(p[0]))
                    Fail(f, "bad parameter of " + name);
                for (char c : p)
                    if (!IsIdentChar(c))
                        Fail(f, "bad parameter of " + name);
                m.params.push_back(p);
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
            m.body = Trim(text.substr(close + 1));
        } else {
            if (n < text.size() && !IsSpace(text[n]))
                Fail(f, "whitespace expected after " + name);
            m.body = Trim(text.substr(n));
        }
        m_Macros[name] = std::move(m);
    }

    void Include(const Frame& f, const std::string& text)
    {
        std::string name;
        uint32_t type;
        if (text.size() >= 2 && text[0] == '"' && text.find('"', 1) != std::string::npos) {
            name = text.substr(1, text.find('"', 1) - 1);
            type = INCLUDE_LOCAL;
        } else if (text.size() >= 2 && text[0] == '<' && text.find('>', 1) != std::string::npos) {
            name = text.substr(1, text.find('>', 1) - 1);
            type = INCLUDE_SYSTEM;
        } else {
            Fail(f, "#include expects \"name\" or <name>");
        }
        if (name.empty())
            Fail(f, "empty #include name");
        if (!m_pInclude)
            Fail(f, "cannot open include file '" + name + "': no include handler");
        if (m_Frames.size() >= MAX_INCLUDE_DEPTH)
            Fail(f, "#include nested too deeply");
        if (++m_iIncludes > MAX_INCLUDES)
            Fail(f, "too many #include");
        const void* data = nullptr;
        uint32_t bytes = 0;
        const void* parent = f.data;
        if (Failed(m_pInclude->Open(type, name.c_str(), parent, &data, &bytes)) || (!data && bytes)) {
            Fail(f, "cannot open include file '" + name + "'");
        }
        PushFrame(name, static_cast<const char*>(data), data ? bytes : 0, data);
        if (!data)
            m_Frames.back().data = nullptr;
    }

    // ---- Macro expansion ------------------------------------------------------------

    std::string Expand(const Frame& f, const std::string& text, int depth, const std::vector<std::string>& disabled)
    {
        if (depth > MAX_EXPANSION_DEPTH)
            Fail(f, "macro expansion too deep");
        std::string out;
        size_t i = 0;
        while (i < text.size()) {
            char c = text[i];
            if (c == '"' || c == '\'') {
                size_t j = i + 1;
                while (j < text.size() && text[j] != c)
                    j += text[j] == '\\' ? 2 : 1;
                j = j < text.size() ? j + 1 : text.size();
                out.append(text, i, j - i);
                i = j;
                continue;
            }
            if (c >= '0' && c <= '9') {
                size_t j = i;
                while (j < text.size() && (IsIdentChar(text[j]) || text[j] == '.'))
                    ++j;
                out.append(text, i, j - i);
                i = j;
                continue;
            }
            if (!IsIdentStart(c)) {
                out += c;
                ++i;
                continue;
            }
            size_t j = i;
            while (j < text.size() && IsIdentChar(text[j]))
                ++j;
            const std::string name = text.substr(i, j - i);
            i = j;
            auto it = m_Macros.find(name);
            bool blocked = false;
            for (const std::string& d : disabled)
                blocked |= d == name;
            if (it == m_Macros.end() || blocked) {
                out += name;
                continue;
            }
            const Macro& m = it->second;
            std::vector<std::string> inner = disabled;
            inner.push_back(name);
            if (!m.function) {
                out += Expand(f, m.body, depth + 1, inner);
            } else {
                size_t k = i;
                while (k < text.size() && IsSpace(text[k]))
                    ++k;
                if (k == text.size() || text[k] != '(') {
                    out += name;
                    continue;
                }
                std::vector<std::string> args;
                std::string arg;
                int level = 0;
                size_t p = k + 1;
                bool closed = false;
                for (; p < text.size(); ++p) {
                    char d = text[p];
                    if (d == '(')
                        ++level;
                    else if (d == ')' && level-- == 0) {
                        closed = true;
                        break;
                    } else if (d == ',' && level == 0) {
                        args.push_back(Trim(arg));
                        arg.clear();
                        continue;
                    }
                    arg += d;
                }
                if (!closed)
                    Fail(f, "unterminated call of macro " + name);
                if (!args.empty() || !Trim(arg).empty() || !m.params.empty())
                    args.push_back(Trim(arg));
                if (args.size() != m.params.size())
                    Fail(f, "macro " + name + " takes " + std::to_string(m.params.size()) + " arguments");
                i = p + 1;
                // Substitute expanded arguments for the parameters.
                std::string body;
                size_t q = 0;
                while (q < m.body.size()) {
                    if (!IsIdentStart(m.body[q])) {
                        body += m.body[q++];
                        continue;
                    }
                    size_t r = q;
                    while (r < m.body.size() && IsIdentChar(m.body[r]))
                        ++r;
                    const std::string word = m.body.substr(q, r - q);
                    q = r;
                    size_t index = 0;
                    while (index < m.params.size() && m.params[index] != word)
                        ++index;
                    body += index < m.params.size() ? Expand(f, args[index], depth + 1, disabled) : word;
                    if (body.size() > MAX_OUTPUT)
                        Fail(f, "macro expansion too long");
                }
                out += Expand(f, body, depth + 1, inner);
            }
            if (out.size() > MAX_OUTPUT)
                Fail(f, "macro expansion too long");
        }
        return out;
    }

    // ---- #if expressions ----------------------------------------------------------

    bool Evaluate(const Frame& f, const std::string& text)
    {
        // `defined NAME` and `defined(NAME)` first, then macros.
        std::string resolved;
        size_t i = 0;
        while (i < text.size()) {
            if (!IsIdentStart(text[i])) {
                resolved += text[i++];
                continue;
            }
            size_t j = i;
            while (j < text.size() && IsIdentChar(text[j]))
                ++j;
            std::string word = text.substr(i, j - i);
            i = j;
            if (word != "defined") {
                resolved += word;
                continue;
            }
            while (i < text.size() && IsSpace(text[i]))
                ++i;
            bool paren = i < text.size() && text[i] == '(';
            if (paren)
                ++i;
            while (i < text.size() && IsSpace(text[i]))
                ++i;
            size_t k = i;
            while (k < text.size() && IsIdentChar(text[k]))
                ++k;
            if (k == i)
                Fail(f, "defined needs a name");
            resolved += m_Macros.count(text.substr(i, k - i)) ? " 1 " : " 0 ";
            i = k;
            while (paren && i < text.size() && IsSpace(text[i]))
                ++i;
            if (paren) {
                if (i >= text.size() || text[i] != ')')
                    Fail(f, "missing ')' after defined");
                ++i;
            }
        }
        m_Expr = Expand(f, resolved, 0, {});
        m_iPos = 0;
        m_pFrame = &f;
        m_iDepth = 0;
        SkipSpace();
        if (m_iPos == m_Expr.size())
            Fail(f, "#if without an expression");
        int64_t value = Conditional_();
        SkipSpace();
        if (m_iPos != m_Expr.size())
            Fail(f, "unexpected '" + m_Expr.substr(m_iPos, 8) + "' in #if");
        return value != 0;
    }

    void SkipSpace()
    {
        while (m_iPos < m_Expr.size() && IsSpace(m_Expr[m_iPos]))
            ++m_iPos;
    }
    bool Take(const char* op)
    {
        SkipSpace();
        size_t n = std::strlen(op);
        if (m_Expr.compare(m_iPos, n, op) != 0)
            return false;
        // Keep "<" from eating "<<" and so on.
        if (n == 1 && m_iPos + 1 < m_Expr.size()) {
            char next = m_Expr[m_iPos + 1];
            if ((op[0] == '<' || op[0] == '>') && (next == op[0] || next == '='))
                return false;
            if ((op[0] == '&' || op[0] == '|') && next == op[0])
                return false;
            if ((op[0] == '!' || op[0] == '=') && next == '=')
                return false;
        }
        m_iPos += n;
        return true;
    }

    using U = uint64_t;

    int64_t Conditional_()
    {
        if (++m_iDepth > MAX_EXPRESSION_DEPTH)
            Fail(*m_pFrame, "#if expression too deep");
        int64_t c = Binary(0);
        if (Take("?")) {
            int64_t a = Conditional_();
            if (!Take(":"))
                Fail(*m_pFrame, "':' expected in #if");
            int64_t b = Conditional_();
            c = c ? a : b;
        }
        --m_iDepth;
        return c;
    }

    int64_t Binary(int level)
    {
        static const char* const ops[][4] = {
            {"||"},       {"&&"},     {"|"},          {"^"}, {"&"}, {"==", "!="}, {"<=", ">=", "<", ">"},
            {"<<", ">>"}, {"+", "-"}, {"*", "/", "%"}};
        constexpr int LEVELS = 10;
        if (level == LEVELS)
            return Unary();
        int64_t left = Binary(level + 1);
        for (;;) {
            const char* op = nullptr;
            for (const char* candidate : ops[level])
                if (candidate && Take(candidate)) {
                    op = candidate;
                    break;
                }
            if (!op)
                return left;
            int64_t right = Binary(level + 1);
            const std::string o = op;
            if (o == "||")
                left = left || right;
            else if (o == "&&")
                left = left && right;
            else if (o == "|")
                left = int64_t(U(left) | U(right));
            else if (o == "^")
                left = int64_t(U(left) ^ U(right));
            else if (o == "&")
                left = int64_t(U(left) & U(right));
            else if (o == "==")
                left = left == right;
            else if (o == "!=")
                left = left != right;
            else if (o == "<=")
                left = left <= right;
            else if (o == ">=")
                left = left >= right;
            else if (o == "<")
                left = left < right;
            else if (o == ">")
                left = left > right;
            else if (o == "<<")
                left = int64_t(U(left) << (U(right) & 63));
            else if (o == ">>")
                left = left >> (U(right) & 63);
            else if (o == "+")
                left = int64_t(U(left) + U(right));
            else if (o == "-")
                left = int64_t(U(left) - U(right));
            else if (o == "*")
                left = int64_t(U(left) * U(right));
            else {
                if (right == 0)
                    Fail(*m_pFrame, "division by zero in #if");
                if (left == INT64_MIN && right == -1)
                    left = o == "/" ? INT64_MIN : 0;
                else
                    left = o == "/" ? left / right : left % right;
            }
        }
    }

    int64_t Unary()
    {
        if (++m_iDepth > MAX_EXPRESSION_DEPTH)
            Fail(*m_pFrame, "#if expression too deep");
        int64_t v;
        if (Take("!"))
            v = !Unary();
        else if (Take("~"))
            v = int64_t(~U(Unary()));
        else if (Take("-"))
            v = int64_t(U(0) - U(Unary()));
        else if (Take("+"))
            v = Unary();
        else
            v = Primary();
        --m_iDepth;
        return v;
    }

    int64_t Primary()
    {
        SkipSpace();
        if (Take("(")) {
            int64_t v = Conditional_();
            if (!Take(")"))
                Fail(*m_pFrame, "')' expected in #if");
            return v;
        }
        if (m_iPos < m_Expr.size() && m_Expr[m_iPos] >= '0' && m_Expr[m_iPos] <= '9') {
            size_t j = m_iPos;
            while (j < m_Expr.size() && IsIdentChar(m_Expr[j]))
                ++j;
            std::string number = m_Expr.substr(m_iPos, j - m_iPos);
            m_iPos = j;
            while (!number.empty() &&
                   (number.back() == 'u' || number.back() == 'U' || number.back() == 'l' || number.back() == 'L'))
                number.pop_back();
            U value = 0;
            int base = 10;
            size_t k = 0;
            if (number.size() > 1 && number[0] == '0' && (number[1] == 'x' || number[1] == 'X')) {
                base = 16;
                k = 2;
            } else if (number.size() > 1 && number[0] == '0') {
                base = 8;
                k = 1;
            }
            if (k == number.size() && base == 16)
                Fail(*m_pFrame, "bad number in #if");
            for (; k < number.size(); ++k) {
                char c = number[k];
                int digit = c >= '0' && c <= '9'   ? c - '0'
                            : c >= 'a' && c <= 'f' ? c - 'a' + 10
                            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                   : 99;
                if (digit >= base)
                    Fail(*m_pFrame, "bad number '" + number + "' in #if");
                value = value * U(base) + U(digit);
            }
            return int64_t(value);
        }
        if (m_iPos < m_Expr.size() && IsIdentStart(m_Expr[m_iPos])) {
            // A name that is no macro counts 0.
            while (m_iPos < m_Expr.size() && IsIdentChar(m_Expr[m_iPos]))
                ++m_iPos;
            return 0;
        }
        if (m_iPos >= m_Expr.size())
            Fail(*m_pFrame, "#if expression ends too early");
        Fail(*m_pFrame, std::string("unexpected '") + m_Expr[m_iPos] + "' in #if");
    }

    IncludeHandler* m_pInclude;
    std::string m_MainName;
    std::map<std::string, Macro> m_Macros;
    std::vector<Frame> m_Frames;
    std::vector<Conditional> m_Conditionals;
    std::string m_Output;
    size_t m_iIncludes = 0;
    size_t m_iLine = 0;
    // The #if expression being evaluated.
    std::string m_Expr;
    size_t m_iPos = 0;
    const Frame* m_pFrame = nullptr;
    int m_iDepth = 0;
};

uint64_t Fnv1a(const std::string& text)
{
    uint64_t h = 0xCBF29CE484222325ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001B3ull;
    }
    return h;
}

void PutToken(std::vector<uint8_t>* out, uint32_t token)
{
    for (int i = 0; i < 4; ++i)
        out->push_back(uint8_t(token >> (8 * i)));
}

Result Refuse(Blob** errors, const std::string& text)
{
    if (errors)
        *errors = Blob::Create(text.c_str(), uint32_t(text.size() + 1));
    return ERR_COMPILE;
}

} // namespace

Result CompileShader(const char* source, uint32_t length, const ShaderMacro* macros, IncludeHandler* include,
                     const char* entry, const char* profile, uint32_t flags, Blob** code, Blob** errors,
                     const char* sourceName)
{
    if (code)
        *code = nullptr;
    if (errors)
        *errors = nullptr;
    if (!source || !code)
        return ERR_INVALIDCALL;
    const uint32_t version = ProfileVersion(profile);
    if (!version)
        return Refuse(errors, std::string("error: unknown profile '") + (profile ? profile : "") + "'");
    if (!entry || !IsIdentStart(*entry))
        return Refuse(errors, "error: bad entry point name");
    for (const char* p = entry; *p; ++p)
        if (!IsIdentChar(*p))
            return Refuse(errors, "error: bad entry point name");

    Preprocessor pre(include, sourceName);
    std::string macroText;
    for (const ShaderMacro* m = macros; m && m->name; ++m) {
        const std::string name = m->name;
        bool good = !name.empty() && IsIdentStart(name[0]);
        for (char c : name)
            good &= IsIdentChar(c);
        if (!good)
            return Refuse(errors, "error: bad macro name '" + name + "'");
        pre.Define(name, m->definition ? m->definition : "1");
        if (!macroText.empty())
            macroText += ' ';
        macroText += name;
        if (m->definition) {
            macroText += '=';
            macroText += m->definition;
        }
    }
    std::string text;
    try {
        text = pre.Run(source, length);
    } catch (const CompileError& e) {
        return Refuse(errors, e.text);
    } catch (const std::bad_alloc&) {
        return Refuse(errors, "error: out of memory");
    }

    // The blob: version token, one comment naming the shader, end token.
    const uint64_t hash = Fnv1a(text);
    std::string names = sourceName ? sourceName : "";
    names += '\0';
    names += macroText;
    names += '\0';
    names += entry;
    names += '\0';
    names += profile;
    names += '\0';
    char flagText[16];
    std::snprintf(flagText, sizeof(flagText), "%08X", flags);
    names += flagText;
    names += '\0';
    while (names.size() % 4)
        names += '\0';
    const uint32_t commentTokens = 3 + uint32_t(names.size() / 4);
    if (commentTokens > 0x7FFF)
        return Refuse(errors, "error: macros too long");
    std::vector<uint8_t> blob;
    PutToken(&blob, version);
    PutToken(&blob, 0xFFFEu | commentTokens << 16);
    PutToken(&blob, MakeFourCC('Q', 'S', 'H', 'N'));
    PutToken(&blob, uint32_t(hash));
    PutToken(&blob, uint32_t(hash >> 32));
    blob.insert(blob.end(), names.begin(), names.end());
    PutToken(&blob, 0x0000FFFFu);
    *code = Blob::Create(blob.data(), uint32_t(blob.size()));
    return OK;
}

} // namespace plat::gfx9
