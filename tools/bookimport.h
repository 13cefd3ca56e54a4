#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace tessavel::bookimport {

// One section as the source text gives it.
struct SourceSection
{
    QString roman;              // the section number shown to the user
    std::optional<qint64> page; // page of the printed edition on which it begins
    QString body;               // line breaks as CR LF
    int line = 0;               // line of its header in the source, for messages
};

struct ParseError
{
    int line = 0;
    QString message;
};

// Parses the source text of a book. On bad input returns false and says which line is wrong.
bool parseSource(const QByteArray& data, std::vector<SourceSection>* sections, ParseError* error);

// Writes a new book file holding tblMain with these sections in order (IDs 1, 2, ...; notes
// empty). Written to a temporary file in the same folder and renamed at the end, so a failure
// never leaves a half-written book behind.
bool writeBook(const QString& path, const std::vector<SourceSection>& sections, QString* error);

} // namespace tessavel::bookimport
