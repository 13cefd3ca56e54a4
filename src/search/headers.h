#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>

namespace tessavel {

struct AppState;
class RecordSet;

inline constexpr int kHeaderLimit = 500;
inline const QString kHeadersCaption = QStringLiteral("All Headers");
// The caption of a list cut at its limit (the feast list has the same limit).
inline const QString kHeaderLimitCaption =
    QStringLiteral("Only %1 headers can be shown").arg(kHeaderLimit);

// One line of the headers index: " Page: 12  " and the first 70 characters of the body without
// its outer blanks, always followed by "...".
QString headerEntry(const QVariant& page, const QString& body);

// The caption once the list is built.
QString headersCaption(int count, bool limitReached, bool inQuery);

struct HeaderList
{
    QStringList entries;
    // The record key of each entry, at the entry's index. Kept whole: a key does not have to
    // fit 16 bits for the index to find its record again.
    std::array<qint64, kHeaderLimit + 1> ids{};
    QString caption = kHeadersCaption;
    bool limitReached = false;
};

// Walks the record set from the current record (from the first while a query is in force) and
// lists at most kHeaderLimit sections, with the flags set so that the walk neither redraws the
// page nor moves the section list; the current record is the same afterwards.
HeaderList BuildHeaderList(RecordSet& records, AppState& state);

} // namespace tessavel
