#pragma once

#include "bookimport.h"

#include <QString>

#include <optional>
#include <vector>

// Fixture books, written with the importer: no windows are needed to make them.

namespace tessavel::test {

using Sections = std::vector<bookimport::SourceSection>;

// A section of a fixture book; the body's "\n" become CR LF as the importer makes them.
bookimport::SourceSection section(const QString& roman, std::optional<qint64> page,
                                  const QString& body);

// Writes a book file; fails the test when it cannot.
void writeBook(const QString& path, const Sections& sections);

// A 30-section book for the reader's tests: sections "1" to "30"; sections 10 to 13 begin on
// page 5 and 14 on page 6; no section begins on pages 17 and 18, section 20 begins on 19; the
// last section begins on page 40.
Sections readerBook();

// A 14-section book for text search and queries: a word at the very start of a section, before
// punctuation and at a line break, apostrophes and quotes, É/é, the engine's pattern characters,
// a run of one letter three times, a doubled blank.
Sections searchBook();

// The shipped book built by the importer at build time.
QString shippedBookFile();

} // namespace tessavel::test
