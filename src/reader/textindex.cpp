#include "reader/textindex.h"

#include "platform/filesystem.h"
#include "reader/bytesearch.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tessavel {

namespace {
constexpr std::size_t npos = std::string::npos;
// A backward find first tries the last few kilobytes candidate by candidate from the end,
// where a near hit (the common case: find previous of a frequent word) costs next to nothing.
// Beyond that it scans blocks of whole rows forward with findBytes, from the end: each block
// doubles, so a far hit costs at most about twice a forward scan over the same distance.
constexpr std::size_t kReverseWindow = 4096;
constexpr std::size_t kFirstBackwardBlock = 8192;
constexpr std::size_t kMaxBackwardBlock = 1024 * 1024;

// Appends the UTF-8 of text.toCaseFolded() to out. Case folding maps each code point on its
// own, and no ASCII character folds to anything but itself or its lower case, so runs of
// ASCII are folded here byte by byte and only the rest goes through Qt's tables. A run
// boundary never splits a surrogate pair, so the bytes are exactly those of folding and
// encoding the whole text at once (a text with a lone surrogate is folded whole).
template <typename Out> void appendFolded(Out& out, QStringView text)
{
    using Size = decltype(out.size());
    const char16_t* p = text.utf16();
    const auto n = std::size_t(text.size());
    const std::size_t start = std::size_t(out.size());
    std::size_t w = start;
    out.resize(Size(w + n)); // room for the text when all of it is ASCII
    char* d = out.data();
    std::size_t i = 0;
    while (i < n) {
#ifdef __SSE2__
        // Eight UTF-16 units at a time while all of them are ASCII.
        const __m128i high = _mm_set1_epi16(short(0xFF80));
        const __m128i zero = _mm_setzero_si128();
        while (i + 8 <= n) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), zero)) != 0xFFFF)
                break;
            const __m128i upper = _mm_and_si128(_mm_cmpgt_epi16(v, _mm_set1_epi16('A' - 1)),
                                                _mm_cmplt_epi16(v, _mm_set1_epi16('Z' + 1)));
            v = _mm_add_epi16(v, _mm_and_si128(upper, _mm_set1_epi16(32)));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(d + w), _mm_packus_epi16(v, v));
            i += 8;
            w += 8;
        }
#endif
        while (i < n && p[i] < 0x80) {
            const char16_t c = p[i++];
            d[w++] = char(unsigned(c - u'A') < 26u ? c + 32 : c);
        }
        std::size_t j = i;
        bool pairsOnly = true;
        while (j < n && p[j] >= 0x80) {
            if (QChar::isLowSurrogate(p[j]))
                pairsOnly = false;
            else if (QChar::isHighSurrogate(p[j]) && j + 1 < n && QChar::isLowSurrogate(p[j + 1]))
                ++j;
            else if (QChar::isHighSurrogate(p[j]))
                pairsOnly = false;
            ++j;
        }
        if (!pairsOnly) {
            // Qt encodes a lone surrogate differently depending on where it stands: only
            // the whole text gives its exact bytes.
            const QByteArray f = text.toString().toCaseFolded().toUtf8();
            out.resize(Size(start));
            out.append(f.constData(), Size(f.size()));
            return;
        }
        if (j > i) {
            const QByteArray f =
                text.sliced(qsizetype(i), qsizetype(j - i)).toString().toCaseFolded().toUtf8();
            out.resize(Size(w));
            out.append(f.constData(), Size(f.size()));
            w = std::size_t(out.size());
            out.resize(Size(w + n - j));
            d = out.data();
            i = j;
        }
    }
    out.resize(Size(w));
}

// The same for a text held in UTF-8: ASCII bytes are lowercased as they are, and every run of
// other bytes is decoded and folded by Qt. A multi-byte sequence holds no ASCII byte, so a run
// never splits one, and the result is that of folding the decoded text whole.
void appendFoldedUtf8(std::string& out, const char* p, std::size_t n)
{
    std::size_t w = out.size();
    out.resize(w + n); // room for the text when all of it is ASCII
    std::size_t i = 0;
    while (i < n) {
#ifdef __SSE2__
        // Sixteen bytes at a time while all of them are ASCII.
        while (i + 16 <= n) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            if (_mm_movemask_epi8(v) != 0)
                break;
            const __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('A' - 1)),
                                                _mm_cmplt_epi8(v, _mm_set1_epi8('Z' + 1)));
            v = _mm_add_epi8(v, _mm_and_si128(upper, _mm_set1_epi8(32)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out.data() + w), v);
            i += 16;
            w += 16;
        }
#endif
        while (i < n && static_cast<unsigned char>(p[i]) < 0x80) {
            const char c = p[i++];
            out[w++] = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
        }
        std::size_t j = i;
        while (j < n && static_cast<unsigned char>(p[j]) >= 0x80)
            ++j;
        if (j > i) {
            const QByteArray f = QString::fromUtf8(p + i, qsizetype(j - i)).toCaseFolded().toUtf8();
            out.resize(w);
            out.append(f.constData(), std::size_t(f.size()));
            w = out.size();
            out.resize(w + (n - j));
            i = j;
        }
    }
    out.resize(w);
}

} // namespace

QByteArray TextIndex::fold(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    appendFolded(out, text);
    return out;
}

void TextIndex::build(const std::vector<QString>& texts)
{
    clear();
    m_starts.reserve(texts.size() + 1);
    std::size_t total = 0;
    for (const QString& t : texts)
        total += std::size_t(t.size()) + 1;
    m_text.reserve(total + total / 8);
    for (const QString& t : texts) {
        appendFolded(m_text, t);
        m_text.push_back('\0');
        m_starts.push_back(std::uint32_t(m_text.size()));
    }
    m_built = true;
}

void TextIndex::buildUtf8(std::size_t count,
                          const std::function<const QByteArray&(std::size_t)>& textOf)
{
    clear();
    m_starts.reserve(count + 1);
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i)
        total += std::size_t(textOf(i).size()) + 1;
    m_text.reserve(total + total / 8);
    for (std::size_t i = 0; i < count; ++i) {
        const QByteArray& t = textOf(i);
        appendUtf8(t.constData(), std::size_t(t.size()));
    }
    m_built = true;
}

void TextIndex::reserve(std::size_t bytes, std::size_t rows)
{
    m_text.reserve(bytes);
    m_starts.reserve(rows + 1);
    // Room for a whole book's text, written from the start as it is read. Only for a large
    // book: on a small one the faults cost little, and the last large page, partly used, would
    // be a large part of its text.
    constexpr std::size_t kLargePagesFrom = std::size_t(64) << 20;
    if (m_text.capacity() >= kLargePagesFrom)
        preferLargePages(m_text.data(), m_text.capacity());
}

void TextIndex::appendUtf8(const char* text, std::size_t size)
{
    appendFoldedUtf8(m_text, text, size);
    m_text.push_back('\0');
    m_starts.push_back(std::uint32_t(m_text.size()));
}

void TextIndex::clear()
{
    m_text.clear();
    m_text.shrink_to_fit();
    m_starts.assign(1, 0);
    m_starts.shrink_to_fit();
    m_built = false;
}

void TextIndex::squeeze()
{
    // Not the text: a copy of it would cost more than the room it gives back, room that was
    // reserved but never written and so takes no memory.
    m_starts.shrink_to_fit();
    m_built = true;
}

int TextIndex::rowOf(std::size_t offset) const
{
    const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), std::uint32_t(offset));
    return int(it - m_starts.begin()) - 1;
}

std::size_t TextIndex::search(const QByteArray& needle, std::size_t begin, std::size_t end) const
{
    const auto n = std::size_t(needle.size());
    while (begin < end && end - begin >= n) {
        const char* hit =
            n == 0 ? m_text.data() + begin
                   : findBytes(m_text.data() + begin, end - begin, needle.constData(), n);
        if (!hit)
            return npos;
        const auto off = std::size_t(hit - m_text.data());
        const int row = rowOf(off);
        // A row ends before its NUL separator; a hit that runs past it spans two rows.
        if (off + n < m_starts[std::size_t(row) + 1])
            return off;
        begin = off + 1;
    }
    return npos;
}

bool TextIndex::contains(int row, const QByteArray& needle) const
{
    if (row < 0 || row >= rowCount())
        return false;
    return search(needle, m_starts[std::size_t(row)], m_starts[std::size_t(row) + 1]) != npos;
}

int TextIndex::findForward(const QByteArray& needle, int from, int to,
                           const std::function<bool(int)>& accept) const
{
    from = std::max(from, 0);
    to = std::min(to, rowCount());
    std::size_t begin = from < to ? m_starts[std::size_t(from)] : 0;
    const std::size_t end = from < to ? m_starts[std::size_t(to)] : 0;
    while (begin < end) {
        const std::size_t off = search(needle, begin, end);
        if (off == npos)
            return -1;
        const int row = rowOf(off);
        if (!accept || accept(row))
            return row;
        begin = m_starts[std::size_t(row) + 1];
    }
    return -1;
}

int TextIndex::findBackward(const QByteArray& needle, int from, int to,
                            const std::function<bool(int)>& accept) const
{
    from = std::max(from, 0);
    to = std::min(to, rowCount());
    if (from >= to)
        return -1;
    int blockEnd = to;
    const auto n = std::size_t(needle.size());
    if (n > 0) {
        const char* text = m_text.data();
        const std::size_t lo = m_starts[std::size_t(from)];
        const std::size_t end = m_starts[std::size_t(to)];
        const std::size_t windowLo = std::max(lo, end > kReverseWindow ? end - kReverseWindow : 0);
        std::size_t limit = end; // every candidate left ends at or before this offset
        while (limit >= windowLo + n) {
            const char* q = findLastByte(text + windowLo, needle[0], limit - n + 1 - windowLo);
            if (!q)
                break;
            const auto at = std::size_t(q - text);
            if (std::memcmp(text + at, needle.constData(), n) == 0) {
                const int row = rowOf(at);
                if (at + n < m_starts[std::size_t(row) + 1]) { // not across a row's end
                    if (!accept || accept(row))
                        return row;
                    limit = m_starts[std::size_t(row)];
                    continue;
                }
            }
            limit = at + n - 1;
        }
        if (windowLo == lo)
            return -1;
        // The row the window begins in may hold a hit that starts before the window.
        const int straddling = rowOf(windowLo);
        blockEnd = straddling + (m_starts[std::size_t(straddling)] == windowLo ? 0 : 1);
    }
    std::size_t block = std::max(kFirstBackwardBlock, 4 * n);
    while (blockEnd > from) {
        const std::size_t endOff = m_starts[std::size_t(blockEnd)];
        const std::size_t want = endOff > block ? endOff - block : 0;
        block = std::min(2 * block, kMaxBackwardBlock);
        int blockStart = std::max(from, std::min(rowOf(want), blockEnd - 1));
        int last = -1;
        std::size_t begin = m_starts[std::size_t(blockStart)];
        while (begin < endOff) {
            const std::size_t off = search(needle, begin, endOff);
            if (off == npos)
                break;
            const int row = rowOf(off);
            if (!accept || accept(row))
                last = row;
            begin = m_starts[std::size_t(row) + 1];
        }
        if (last >= 0)
            return last;
        blockEnd = blockStart;
    }
    return -1;
}

std::vector<char> TextIndex::matchAll(const QByteArray& needle) const
{
    std::vector<char> hits(std::size_t(rowCount()), 0);
    std::size_t begin = 0;
    const std::size_t end = m_text.size();
    while (begin < end) {
        const std::size_t off = search(needle, begin, end);
        if (off == npos)
            break;
        const int row = rowOf(off);
        hits[std::size_t(row)] = 1;
        begin = m_starts[std::size_t(row) + 1];
    }
    return hits;
}

void TextIndex::keepMatching(const QByteArray& needle, std::vector<char>& flags) const
{
    const std::size_t rows = std::min(flags.size(), std::size_t(rowCount()));
    std::size_t flaggedBytes = 0;
    for (std::size_t r = 0; r < rows; ++r)
        if (flags[r])
            flaggedBytes += m_starts[r + 1] - m_starts[r];
    // One search call per row costs more than its bytes: go row by row only well below
    // the whole text.
    if (flaggedBytes < m_text.size() / 4) {
        for (std::size_t r = 0; r < rows; ++r)
            if (flags[r])
                flags[r] = contains(int(r), needle) ? 1 : 0;
    } else {
        const std::vector<char> hits = matchAll(needle);
        for (std::size_t r = 0; r < rows; ++r)
            flags[r] = char(flags[r] & hits[r]);
    }
}

} // namespace tessavel
