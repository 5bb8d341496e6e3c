// Oracle's character functions on UTF-8 text, counted in characters.

#include "platform/data/oracle/lib/text.h"
#include "platform/data/oracle/lib/number_digits.h"

#include <QChar>

#include <algorithm>
#include <cstring>
#include <vector>

namespace kavro::oracle {
namespace {

// A VARCHAR2 holds at most 32767 bytes; padding longer than that is cut there
// rather than filling memory.
constexpr int kMaxPad = 32767;

// Bytes of the character starting at s[i]: a valid UTF-8 sequence, or one
// byte for anything else.
std::size_t charLength(std::string_view s, std::size_t i)
{
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    if (n == 1 || i + n > s.size())
        return 1;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
            return 1;
    return n;
}

char32_t decode(std::string_view s, std::size_t i, std::size_t n)
{
    const auto b = static_cast<unsigned char>(s[i]);
    if (n == 1)
        return b;
    char32_t c = b & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k)
        c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return c;
}

// Byte offsets of each character, and the end.
std::vector<std::size_t> charStarts(std::string_view s)
{
    std::vector<std::size_t> starts;
    starts.reserve(s.size() + 1);
    for (std::size_t i = 0; i < s.size(); i += charLength(s, i))
        starts.push_back(i);
    starts.push_back(s.size());
    return starts;
}

std::int64_t countChars(std::string_view s)
{
    std::int64_t n = 0;
    for (std::size_t i = 0; i < s.size(); i += charLength(s, i))
        ++n;
    return n;
}

Text textOf(std::string s)
{
    if (s.empty())
        return std::nullopt;
    return s;
}

Text textOf(std::string_view s) { return s.empty() ? Text() : Text(std::string(s)); }

// The characters of a set, each as its bytes.
std::vector<std::string_view> charsOf(std::string_view s)
{
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = charLength(s, i);
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

bool inSet(const std::vector<std::string_view>& set, std::string_view c)
{
    return std::find(set.begin(), set.end(), c) != set.end();
}

template <typename Map>
Text mapChars(std::string_view s, Map map)
{
    if (s.empty())
        return std::nullopt;
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = charLength(s, i);
        if (n == 1 && static_cast<unsigned char>(s[i]) >= 0x80) {
            out += s[i];   // not UTF-8: kept as it is
        } else {
            detail::appendCodePoint(out, map(decode(s, i, n)));
        }
        i += n;
    }
    return out;
}

Text pad(std::string_view s, const Number& length, std::string_view padding, bool left)
{
    if (s.empty() || padding.empty())
        return std::nullopt;
    const int n = std::min(length.toIntClamped(), kMaxPad);
    if (n < 1)
        return std::nullopt;
    const std::vector<std::size_t> starts = charStarts(s);
    const int have = static_cast<int>(starts.size()) - 1;
    if (have >= n)   // longer: cut to n characters from the left
        return std::string(s.substr(0, starts[static_cast<std::size_t>(n)]));
    const std::vector<std::string_view> padChars = charsOf(padding);
    std::string fill;
    for (int k = 0; k < n - have; ++k)
        fill.append(padChars[static_cast<std::size_t>(k) % padChars.size()]);
    return left ? fill + std::string(s) : std::string(s) + fill;
}

} // namespace

Text substr(std::string_view s, const Number& position, std::optional<Number> length)
{
    if (s.empty())
        return std::nullopt;
    int pos = position.toIntClamped();
    if (length && length->toIntClamped() < 1)
        return std::nullopt;
    const std::vector<std::size_t> starts = charStarts(s);
    const std::int64_t chars = static_cast<std::int64_t>(starts.size()) - 1;
    std::int64_t start = 0;
    if (pos == 0)
        pos = 1;
    if (pos > 0) {
        start = pos - 1;
    } else {
        start = chars + pos;
        if (start < 0)
            return std::nullopt;
    }
    if (start >= chars)
        return std::nullopt;
    const std::int64_t end = length ? std::min<std::int64_t>(chars, start + length->toIntClamped()) : chars;
    return textOf(s.substr(starts[static_cast<std::size_t>(start)],
                           starts[static_cast<std::size_t>(end)] - starts[static_cast<std::size_t>(start)]));
}

std::optional<std::int64_t> instr(std::string_view s, std::string_view sub, const Number& position,
                                  const Number& occurrence)
{
    if (s.empty() || sub.empty())
        return std::nullopt;
    const int nth = occurrence.toIntClamped();
    if (nth < 1)
        raise(ora::ArgumentOutOfRange, occurrence.toText());
    const int pos = position.toIntClamped();
    if (pos == 0)
        return 0;
    const std::vector<std::size_t> starts = charStarts(s);
    const std::int64_t chars = static_cast<std::int64_t>(starts.size()) - 1;
    auto matchesAt = [&](std::int64_t c) { return s.compare(starts[static_cast<std::size_t>(c)], sub.size(), sub) == 0; };
    int found = 0;
    if (pos > 0) {
        for (std::int64_t c = pos - 1; c < chars; ++c)
            if (matchesAt(c) && ++found == nth)
                return c + 1;
    } else {
        for (std::int64_t c = chars + pos; c >= 0; --c)
            if (matchesAt(c) && ++found == nth)
                return c + 1;
    }
    return 0;
}

std::optional<std::int64_t> length(std::string_view s)
{
    if (s.empty())
        return std::nullopt;
    return countChars(s);
}

Text lpad(std::string_view s, const Number& n, std::string_view padding) { return pad(s, n, padding, true); }
Text rpad(std::string_view s, const Number& n, std::string_view padding) { return pad(s, n, padding, false); }

Text ltrim(std::string_view s, std::string_view set)
{
    if (s.empty() || set.empty())
        return std::nullopt;
    const auto chars = charsOf(set);
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t n = charLength(s, i);
        if (!inSet(chars, s.substr(i, n)))
            break;
        i += n;
    }
    return textOf(s.substr(i));
}

Text rtrim(std::string_view s, std::string_view set)
{
    if (s.empty() || set.empty())
        return std::nullopt;
    const auto chars = charsOf(set);
    const std::vector<std::size_t> starts = charStarts(s);
    std::size_t end = starts.size() - 1;   // index of the end in starts
    while (end > 0 && inSet(chars, s.substr(starts[end - 1], starts[end] - starts[end - 1])))
        --end;
    return textOf(s.substr(0, starts[end]));
}

Text trim(std::string_view s, TrimSide side, std::string_view c)
{
    if (c.empty())
        return std::nullopt;
    if (charLength(c, 0) != c.size())
        raise(ora::TrimSetTooLong);
    if (s.empty())
        return std::nullopt;
    Text r = std::string(s);
    if (side != TrimSide::Trailing)
        r = ltrim(*r, c);
    if (r && side != TrimSide::Leading)
        r = rtrim(*r, c);
    return r;
}

Text replace(std::string_view s, std::string_view search, std::string_view replacement)
{
    if (s.empty())
        return std::nullopt;
    if (search.empty())
        return std::string(s);
    std::string out;
    std::size_t i = 0;
    for (;;) {
        const std::size_t at = s.find(search, i);
        if (at == std::string_view::npos)
            break;
        out.append(s.substr(i, at - i));
        out.append(replacement);
        i = at + search.size();
    }
    out.append(s.substr(i));
    return textOf(std::move(out));
}

Text translate(std::string_view s, std::string_view from, std::string_view to)
{
    if (s.empty() || from.empty() || to.empty())
        return std::nullopt;
    const auto fromChars = charsOf(from);
    const auto toChars = charsOf(to);
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = charLength(s, i);
        const std::string_view c = s.substr(i, n);
        const auto it = std::find(fromChars.begin(), fromChars.end(), c);
        if (it == fromChars.end()) {
            out.append(c);
        } else {
            const auto k = static_cast<std::size_t>(it - fromChars.begin());
            if (k < toChars.size())
                out.append(toChars[k]);
        }
        i += n;
    }
    return textOf(std::move(out));
}

Text upper(std::string_view s) { return mapChars(s, [](char32_t c) { return QChar::toUpper(c); }); }

Text lower(std::string_view s) { return mapChars(s, [](char32_t c) { return QChar::toLower(c); }); }

Text initcap(std::string_view s)
{
    bool wordStart = true;
    return mapChars(s, [&](char32_t c) {
        const bool alnum = QChar::isLetterOrNumber(c);
        const char32_t r = alnum ? (wordStart ? QChar::toUpper(c) : QChar::toLower(c)) : c;
        wordStart = !alnum;
        return r;
    });
}

std::optional<std::int64_t> ascii(std::string_view s)
{
    if (s.empty())
        return std::nullopt;
    const std::size_t n = charLength(s, 0);
    std::int64_t code = 0;
    for (std::size_t k = 0; k < n; ++k)
        code = code * 256 + static_cast<unsigned char>(s[k]);
    return code;
}

Text chr(const Number& code)
{
    const auto v = trunc(code).toInt64();
    if (!v || *v < 0 || *v > 0xFFFFFFFFLL)
        raise(ora::ArgumentOutOfRange, code.toText());
    std::string out;
    bool started = false;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto byte = static_cast<char>((*v >> shift) & 0xFF);
        if (byte != 0 || started || shift == 0) {
            out += byte;
            started = true;
        }
    }
    return out;
}

Text concat(std::string_view a, std::string_view b)
{
    std::string out;
    out.reserve(a.size() + b.size());
    out.append(a);
    out.append(b);
    return textOf(std::move(out));
}

int compareText(std::string_view a, std::string_view b)
{
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int compareBlankPadded(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    const int c = std::memcmp(a.data(), b.data(), n);
    if (c != 0)
        return c < 0 ? -1 : 1;
    // The longer one against blanks.
    const std::string_view rest = a.size() > n ? a.substr(n) : b.substr(n);
    const int sign = a.size() > n ? 1 : -1;
    for (const char ch : rest)
        if (ch != ' ')
            return static_cast<unsigned char>(ch) < ' ' ? -sign : sign;
    return 0;
}

Text padChar(std::string_view s, int n, LengthSemantics semantics)
{
    if (s.empty())
        return std::nullopt;
    const auto size = [&](std::string_view t) {
        return semantics == LengthSemantics::Byte ? static_cast<std::int64_t>(t.size()) : countChars(t);
    };
    std::int64_t have = size(s);
    if (have > n) {
        // Blanks past the column's end are dropped; anything else does not fit.
        std::string_view trimmed = s;
        while (!trimmed.empty() && trimmed.back() == ' ' && size(trimmed) > n)
            trimmed.remove_suffix(1);
        if (size(trimmed) > n)
            raise(ora::CharValueTooLarge);
        return std::string(trimmed);
    }
    std::string out(s);
    out.append(static_cast<std::size_t>(n - have), ' ');
    return out;
}

} // namespace kavro::oracle
