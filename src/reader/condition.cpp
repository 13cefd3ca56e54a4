/*
 * Builds conditions on book records as small trees of values and writes them out as readable text.
 * A leaf holds a number or a string, an AND or OR group holds its parts, and the fields a kind
 * does not use keep their defaults, so equality can compare them all. A RecordSource then stands
 * for the whole table or carries one such condition.
 */
#include "reader/condition.h"

#include <QStringList>

namespace tessavel {

Condition Condition::pageEquals(qint64 page)
{
    Condition c(Kind::PageEquals);
    c.m_number = page;
    return c;
}

Condition Condition::romanEquals(const QString& roman)
{
    Condition c(Kind::RomanEquals);
    c.m_value = roman;
    return c;
}

Condition Condition::idEquals(qint64 id)
{
    Condition c(Kind::IdEquals);
    c.m_number = id;
    return c;
}

Condition Condition::bodyContains(const QString& text)
{
    Condition c(Kind::BodyContains);
    c.m_value = text;
    return c;
}

Condition Condition::noteContains(const QString& text)
{
    Condition c(Kind::NoteContains);
    c.m_value = text;
    return c;
}

Condition Condition::allOf(std::vector<Condition> parts)
{
    // A lone part needs no group: allOf({pageEquals(5)}) equals pageEquals(5) and reads "page =
    // 5". An empty list stays a group without parts.
    if (parts.size() == 1)
        return std::move(parts.front());
    Condition c(Kind::AllOf);
    c.m_parts = std::move(parts);
    return c;
}

Condition Condition::anyOf(std::vector<Condition> parts)
{
    if (parts.size() == 1)
        return std::move(parts.front());
    Condition c(Kind::AnyOf);
    c.m_parts = std::move(parts);
    return c;
}

Condition Condition::never()
{
    return Condition(Kind::Never);
}

// Quotes inside the value are doubled, so a"b becomes "a""b".
static QString quoted(const QString& v)
{
    QString q = v;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString Condition::describe() const
{
    switch (m_kind) {
    case Kind::PageEquals:
        return QStringLiteral("page = %1").arg(m_number);
    case Kind::RomanEquals:
        return QStringLiteral("roman = ") + quoted(m_value);
    case Kind::IdEquals:
        return QStringLiteral("ID = %1").arg(m_number);
    case Kind::BodyContains:
        return QStringLiteral("body contains ") + quoted(m_value);
    case Kind::NoteContains:
        return QStringLiteral("note contains ") + quoted(m_value);
    case Kind::AllOf:
    case Kind::AnyOf: {
        QStringList texts;
        for (const Condition& p : m_parts)
            texts << p.describe();
        return texts.join(m_kind == Kind::AllOf ? QStringLiteral(" AND ") : QStringLiteral(" OR "));
    }
    // Leaves the switch for the shared return at the end.
    case Kind::Never:
        break;
    }
    return QStringLiteral("false");
}

// Compares structure, not meaning: the same parts in another order are unequal, and so are strings
// that differ only in case.
bool Condition::operator==(const Condition& o) const
{
    return m_kind == o.m_kind && m_number == o.m_number && m_value == o.m_value &&
           m_parts == o.m_parts;
}

RecordSource RecordSource::table()
{
    return RecordSource();
}

RecordSource RecordSource::where(Condition condition)
{
    RecordSource s;
    // A new source starts as the whole table; without this the condition would be ignored.
    s.m_isTable = false;
    s.m_condition = std::move(condition);
    return s;
}

QString RecordSource::text() const
{
    if (m_isTable)
        return QStringLiteral("tblMain");
    return QStringLiteral("SELECT * FROM tblMain WHERE ") + m_condition.describe();
}

bool RecordSource::operator==(const RecordSource& o) const
{
    return m_isTable == o.m_isTable && (m_isTable || m_condition == o.m_condition);
}

} // namespace tessavel
