/*
 * Generates the benchmark books in memory and hands them to bookimport to write. writeShape gets
 * its sections from shapeSections, which calls shortSections and, for Long, joins the result with
 * joinSections. shortSections picks each length and passes its one Random on to makeBody, which
 * builds the text from drawWord. All choices of a book come from that single sequence, so a draw
 * added, removed or moved changes the text from there on.
 */
#include "genbook.h"

#include <array>
#include <cmath>

namespace tessavel::bench {

namespace {

// splitmix64: tiny, fast and the same everywhere, unlike the standard distributions.
class Random
{
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next()
    {
        // Only the counter is stored; z is a copy mixed for output. The sum and products wrap
        // modulo 2^64, as unsigned arithmetic defines, so the bits are the same everywhere.
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, n).
    std::uint64_t below(std::uint64_t n) { return next() % n; }
    // Uniform in [0, 1), from 53 bits: exact in IEEE doubles.
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }

private:
    std::uint64_t m_state;
};

// Common words of English prose, most frequent first; drawn with Zipf-like weights.
// clang-format off
constexpr std::array kVocabulary = {
    "the", "of", "and", "to", "a", "in", "is", "it", "that", "for", "not", "as", "with", "be",
    "his", "by", "on", "all", "this", "what", "your", "from", "will", "but", "light", "at", "who",
    "love", "beauty", "no", "so", "when", "soul", "one", "its", "every", "day", "like", "prayer",
    "has", "than", "grace", "does", "mercy", "out", "heart", "we", "before", "night", "hour",
    "service", "patience", "justice", "eye", "would", "ask", "was", "knowledge", "where", "do",
    "serve", "given", "have", "made", "remember", "long", "learns", "itself", "asked", "speech",
    "measure", "can", "nothing", "more", "know", "if", "silent", "turns", "becomes", "power",
    "door", "each", "honour", "face", "own", "kindness", "faith", "purity", "poor", "gratitude",
    "small", "spirit", "morning", "understanding", "road", "neighbours", "contentment", "there",
    "spring", "again", "first", "years", "open", "inner", "true", "still", "scattered",
    "conscience", "think", "memory", "her", "generosity", "friend", "trust", "humility",
    "gentleness", "whose", "hope", "wisdom", "mind", "fine", "patient", "constancy", "give",
    "kept", "courage", "mountain", "keeps", "clear", "an", "compassion", "rain", "written",
    "peace", "letter", "humble", "quietly", "field", "faithful", "world", "holds", "bounty",
    "whatever", "vessel", "pours", "sun", "how", "read", "valley", "often", "need", "lend",
    "deeds", "measured", "language", "gives", "speak", "stand", "sing", "presence", "least",
    "content", "bring", "back", "alone", "walk", "other", "old", "might", "elders", "carries",
    "called", "beside", "alike", "turn", "opens", "key", "gathers", "way", "walks", "they",
    "slowly", "shutters", "secret", "offered", "higher", "find", "bends", "about", "won", "ripens",
    "radiance", "high", "fruit", "even", "branch", "bend", "worth", "room", "glory", "beyond",
    "threshold", "stars", "say", "learned", "last", "are", "weighs", "used", "thousand", "thing",
    "teacher", "stranger", "pupils", "palace", "must", "line", "lasting", "did", "dawn", "built",
    "balance", "weakest", "verse", "runs", "look", "fades", "children", "brighter", "yet", "whole",
    "which", "welcome", "visible", "through", "them", "tend", "take", "quiet", "plant", "offers",
    "live", "garment", "earth", "cannot", "those", "pillow", "free", "steep", "seek", "passes",
    "lack", "endures", "meet", "answers", "winter", "reward", "lies", "hurry", "hours", "evening",
    "discover", "been", "house", "heat", "never", "he", "rest", "midday", "sleep", "year", "river",
    "stone", "bread", "water", "table", "window", "garden", "village", "harvest", "candle",
    "shadow", "silence", "labour", "city", "traveller", "mother", "father", "brother", "sister",
    "neighbour", "promise", "journey", "morrow", "season", "ember", "hearth", "orchard", "meadow",
    "harbour", "lantern",
};
// clang-format on

// Cumulative weights 1e6 / (rank + 3), integers so the draw is exact.
struct Weights
{
    std::array<std::uint64_t, kVocabulary.size()> cumulative{};
    std::uint64_t total = 0;
    Weights()
    {
        for (std::size_t i = 0; i < kVocabulary.size(); ++i) {
            // The first word weighs 1000000 / 3 = 333333 and the second 250000, so cumulative
            // starts 333333, 583333. It rises throughout, as the search in drawWord needs.
            total += 1000000 / (i + 3);
            cumulative[i] = total;
        }
    }
};

// Binary search for the first word whose cumulative weight exceeds x: 333332 gives "the", 333333
// gives "of". x is below w.total, the last entry, so such a word exists and hi can start at the
// last index.
const char* drawWord(Random& rng, const Weights& w)
{
    const std::uint64_t x = rng.below(w.total);
    std::size_t lo = 0;
    std::size_t hi = kVocabulary.size() - 1;
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (w.cumulative[mid] > x)
            hi = mid;
        else
            lo = mid + 1;
    }
    return kVocabulary[lo];
}

constexpr int kMinLength = 10;
constexpr int kMaxLength = 600;
constexpr int kLineWidth = 76;

// One section of about `target` characters: sentences of 4 to 16 words, capitalised, with
// the occasional comma or dash, lines broken with CR LF as the printed text was.
// wrap: break lines at kLineWidth with CR LF; without it a section is one line.
QString makeBody(Random& rng, const Weights& w, int target, const char* rare, bool wrap)
{
    QString text;
    text.reserve(target + 32);
    int lineStart = 0;
    int wordsLeft = 0;
    int wordIndex = 0;
    QString separator;
    while (true) {
        // A rare word goes in second, without a draw. Sentences have at least four words, so it
        // never starts one and keeps its small first letter.
        QString word = QString::fromLatin1(rare && wordIndex == 1 ? rare : drawWord(rng, w));
        const bool sentenceStart = wordsLeft == 0;
        if (sentenceStart) {
            wordsLeft = 4 + int(rng.below(13));
            word[0] = word[0].toUpper();
        }
        // The + 1 leaves room for the closing full stop. The loop runs past target until nine
        // characters are there (kMinLength with the full stop) and a rare word has gone in. The
        // word in hand is dropped on leaving, but its draws have still advanced rng for the next
        // section.
        if (!text.isEmpty() && text.size() + separator.size() + word.size() + 1 > target &&
            text.size() >= kMinLength - 1 && !(rare && wordIndex <= 1))
            break;
        // Only a space can become a line break, so words joined by a dash stay together. With 70
        // characters on the line, a word of 5 fits (70 + 1 + 5 = 76) and one of 6 goes to the next
        // line.
        if (wrap && separator == QLatin1String(" ") &&
            text.size() - lineStart + 1 + word.size() > kLineWidth) {
            text += QLatin1String("\r\n");
            lineStart = int(text.size());
        } else {
            text += separator;
        }
        text += word;
        ++wordIndex;
        --wordsLeft;
        if (wordsLeft == 0) {
            text += QLatin1Char('.');
            separator = QStringLiteral(" ");
        } else {
            // One draw decides both marks: 0 to 13 adds a comma, 14 puts a dash in place of the
            // space, so a word never gets both.
            const std::uint64_t r = rng.below(200);
            if (r < 14)
                text += QLatin1Char(',');
            separator = r == 14 ? QStringLiteral("\u2014") : QStringLiteral(" ");
        }
    }
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

} // namespace

std::vector<bookimport::SourceSection> shortSections(int count, std::uint64_t seed, bool wrap)
{
    static const Weights weights;
    Random rng(seed);
    // With 31000 sections "henbane", at 0.50, goes to index 15500. The rare words are not in
    // kVocabulary, so drawWord cannot add them elsewhere.
    std::vector<int> rareAt;
    for (const RareWord& r : kRareWords)
        rareAt.push_back(int(r.at * count));
    std::vector<bookimport::SourceSection> out;
    out.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        // Most sections are short, a few run to the maximum: mean about 130 characters.
        const double u = rng.unit();
        // The fourth power favours short sections: u = 0.5 gives 10 + int(590 / 16) = 46
        // characters.
        const int target = kMinLength + int((kMaxLength - kMinLength) * u * u * u * u);
        const char* rare = nullptr;
        // If rare words share an index the last one wins: with a count of 1 all fall on 0 and only
        // "quillwort" is used.
        for (std::size_t k = 0; k < rareAt.size(); ++k)
            if (rareAt[k] == i)
                rare = kRareWords[k].word;
        bookimport::SourceSection s;
        s.roman = QString::number(i + 1);
        // i is at most count - 1, so the quotient stays at 319 or less and the page at 320 or
        // less.
        s.page = 1 + qint64(i) * 320 / count;
        s.body = makeBody(rng, weights, target, rare, wrap);
        s.line = i + 1;
        out.push_back(std::move(s));
    }
    return out;
}

// Each piece ends where the next begins, so every section is used exactly once and piece sizes
// differ by at most one: 31000 sections in 1200 pieces give indexes 0 to 24, then 25 to 50.
// sections must not be empty when count is above zero, since each piece takes its page from
// sections[from].
std::vector<bookimport::SourceSection>
joinSections(const std::vector<bookimport::SourceSection>& sections, int count)
{
    std::vector<bookimport::SourceSection> out;
    out.reserve(std::size_t(count));
    const auto n = qint64(sections.size());
    for (int k = 0; k < count; ++k) {
        const auto from = std::size_t(k * n / count);
        const auto to = std::size_t((k + 1) * n / count);
        bookimport::SourceSection s;
        s.roman = QString::number(k + 1);
        s.page = sections[from].page;
        s.line = k + 1;
        for (std::size_t i = from; i < to; ++i) {
            if (i > from)
                s.body += QLatin1String("\r\n\r\n");
            s.body += sections[i].body;
        }
        out.push_back(std::move(s));
    }
    return out;
}

std::vector<bookimport::SourceSection> shapeSections(Shape shape)
{
    switch (shape) {
    case Shape::Short:
        return shortSections(kShortSections);
    case Shape::Long:
        return joinSections(shortSections(kShortSections), kLongSections);
    case Shape::ShortTimes4:
        return shortSections(4 * kShortSections);
    case Shape::ShortOneLine:
        return shortSections(kShortSections, 1, false);
    case Shape::Million:
        return shortSections(1000000);
    }
    // Only a value that is no enumerator gets here; it gives an empty book.
    return {};
}

// tessavel-genbook has its own table of these names for its command line, so a name changed here
// must change there too.
const char* shapeName(Shape shape)
{
    switch (shape) {
    case Shape::Short:
        return "31k";
    case Shape::Long:
        return "1.2k-long";
    case Shape::ShortTimes4:
        return "124k";
    case Shape::ShortOneLine:
        return "31k-oneline";
    case Shape::Million:
        return "1M";
    }
    return "?";
}

// The whole book is in memory before writeBook is called: for Million, a million bodies at once.
bool writeShape(Shape shape, const QString& path, QString* error)
{
    return bookimport::writeBook(path, shapeSections(shape), error);
}

} // namespace tessavel::bench
