#include "output/codepage.h"

#include <array>
#include <cstdint>

namespace tessavel {

namespace {

// Where Windows-1252 differs from Latin-1: the 27 characters it puts at 0x80-0x9F. The five
// places left empty there (0x81, 0x8D, 0x8F, 0x90, 0x9D) and the C1 controls have no character.
struct HighByte
{
    char16_t unicode;
    char byte;
};
constexpr std::array<HighByte, 27> kHigh{{
    {u'\u0152', '\x8C'}, {u'\u0153', '\x9C'}, {u'\u0160', '\x8A'}, {u'\u0161', '\x9A'},
    {u'\u0178', '\x9F'}, {u'\u017D', '\x8E'}, {u'\u017E', '\x9E'}, {u'\u0192', '\x83'},
    {u'\u02C6', '\x88'}, {u'\u02DC', '\x98'}, {u'\u2013', '\x96'}, {u'\u2014', '\x97'},
    {u'\u2018', '\x91'}, {u'\u2019', '\x92'}, {u'\u201A', '\x82'}, {u'\u201C', '\x93'},
    {u'\u201D', '\x94'}, {u'\u201E', '\x84'}, {u'\u2020', '\x86'}, {u'\u2021', '\x87'},
    {u'\u2022', '\x95'}, {u'\u2026', '\x85'}, {u'\u2030', '\x89'}, {u'\u2039', '\x8B'},
    {u'\u203A', '\x9B'}, {u'\u20AC', '\x80'}, {u'\u2122', '\x99'},
}};
static_assert(
    [] {
        for (std::size_t i = 1; i < kHigh.size(); ++i)
            if (kHigh[i - 1].unicode >= kHigh[i].unicode)
                return false;
        return true;
    }(),
    "kept sorted for the binary search");

// The byte for one UTF-16 unit of the basic plane, or 0 when the code page has none.
char byteFor(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    std::size_t lo = 0;
    std::size_t hi = kHigh.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (kHigh[mid].unicode < c)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < kHigh.size() && kHigh[lo].unicode == c ? kHigh[lo].byte : '\0';
}

} // namespace

QByteArray toWindows1252(const QString& text, int* unmappable)
{
    QByteArray out;
    out.reserve(text.size());
    int bad = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const char b = byteFor(c);
        if (b != '\0' || c == 0) {
            out.append(b);
            continue;
        }
        out.append('?');
        ++bad;
        // A pair of surrogates is one character: one '?' for both halves.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    }
    if (unmappable)
        *unmappable = bad;
    return out;
}

} // namespace tessavel
