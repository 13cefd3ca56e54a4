#include "reader/bytesearch.h"

#include <algorithm>
#include <cstring>
#include <functional>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tessavel {

namespace {

// Past this much comparing per byte scanned (a needle that nearly matches everywhere, such as
// "aaab" in a run of a's), the rest goes to a searcher whose time stays linear in the text.
constexpr std::size_t kVerifyBudgetPerByte = 8;
constexpr std::size_t kVerifyBudgetFloor = 64 * 1024;

const char* linearSearch(const char* text, std::size_t length, const char* needle, std::size_t n)
{
    const char* end = text + length;
    const char* hit = std::search(text, end, std::boyer_moore_searcher(needle, needle + n));
    return hit == end ? nullptr : hit;
}

} // namespace

const char* findBytes(const char* text, std::size_t length, const char* needle, std::size_t n)
{
    if (n == 0)
        return text;
    if (n > length)
        return nullptr;
    if (n == 1)
        return static_cast<const char*>(std::memchr(text, needle[0], length));
    // Candidates are the places whose first and last bytes both match, sixteen places at a
    // time; only those are compared in full.
    const std::size_t last = length - n; // the last place a hit can start
    std::size_t i = 0;
    std::size_t verified = 0;
    const auto matchesAt = [&](std::size_t at) {
        verified += n;
        return std::memcmp(text + at + 1, needle + 1, n - 2) == 0;
    };
#ifdef __SSE2__
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i tail = _mm_set1_epi8(needle[n - 1]);
    for (; i + 16 <= last + 1; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + n - 1));
        unsigned mask = unsigned(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, tail))));
        while (mask != 0) {
            const std::size_t at = i + std::size_t(__builtin_ctz(mask));
            if (matchesAt(at))
                return text + at;
            mask &= mask - 1;
        }
        if (verified > kVerifyBudgetFloor + kVerifyBudgetPerByte * i)
            return linearSearch(text + i, length - i, needle, n);
    }
#endif
    while (i <= last) {
        const void* p = std::memchr(text + i, needle[0], last + 1 - i);
        if (!p)
            return nullptr;
        const auto at = std::size_t(static_cast<const char*>(p) - text);
        if (text[at + n - 1] == needle[n - 1] && matchesAt(at))
            return text + at;
        if (verified > kVerifyBudgetFloor + kVerifyBudgetPerByte * at)
            return linearSearch(text + at, length - at, needle, n);
        i = at + 1;
    }
    return nullptr;
}

const char* findLastByte(const char* text, char c, std::size_t length)
{
    std::size_t i = length;
#ifdef __SSE2__
    const __m128i wanted = _mm_set1_epi8(c);
    while (i >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i - 16));
        const unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted)));
        if (mask != 0)
            return text + i - 16 + (31 - __builtin_clz(mask));
        i -= 16;
    }
#endif
    while (i > 0) {
        --i;
        if (text[i] == c)
            return text + i;
    }
    return nullptr;
}

} // namespace tessavel
