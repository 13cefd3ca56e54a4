#pragma once

// Deterministic books for the benchmarks: the same sections on every machine and library,
// since the random numbers and the word choice are our own arithmetic.

#include "bookimport.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace tessavel::bench {

// Words that the generated books hold exactly once each, and where (as a fraction of the
// sections): a find of one of them from the first section scans nearly the whole book.
struct RareWord
{
    const char* word;
    double at;
};
inline constexpr RareWord kRareWords[] = {
    {"bryony", 0.10},
    {"henbane", 0.50},
    {"quillwort", 0.97},
};

// A word in roughly one section of twelve of the short-section book, for find chains.
inline constexpr const char* kCommonWord = "grace";

// Seven words of the vocabulary, each in many sections, for the seven-term queries.
inline constexpr const char* kQueryWords[7] = {"light",  "beauty", "love", "soul",
                                               "prayer", "grace",  "mercy"};

enum class Shape
{
    Short,        // about 31,000 sections of 10 to 600 characters, about 4 MB
    Long,         // the text of Short in about 1,200 sections
    ShortTimes4,  // about 124,000 sections of 10 to 600 characters
    ShortOneLine, // the sections of Short without line breaks: one line per section
    Million       // like Short, a million sections (about 130 MB), for the start-up script
};

inline constexpr int kShortSections = 31000;
inline constexpr int kLongSections = 1200;

// Sections of short prose, sections 10 to 600 characters long, pages 1 to 320 spread evenly.
// wrap: lines broken at 76 characters, as in the hard-wrapped text of older sources.
std::vector<bookimport::SourceSection> shortSections(int count, std::uint64_t seed = 1,
                                                     bool wrap = true);

// The same text in `count` pieces: consecutive sections joined as paragraphs.
std::vector<bookimport::SourceSection>
joinSections(const std::vector<bookimport::SourceSection>& sections, int count);

std::vector<bookimport::SourceSection> shapeSections(Shape shape);
const char* shapeName(Shape shape);

// Writes the book of a shape to path; false (and why) when it cannot.
bool writeShape(Shape shape, const QString& path, QString* error);

} // namespace tessavel::bench
