#pragma once

#include <QString>

#include <vector>

namespace tessavel {

// A condition on the records of the book table, built as a value: the text a user typed is
// held as data and matched literally, never parsed. A contains-match ignores letter case for
// every letter, not only ASCII.
class Condition
{
public:
    enum class Kind
    {
        PageEquals,
        RomanEquals,
        IdEquals,
        BodyContains,
        NoteContains,
        AllOf,
        AnyOf,
        Never
    };

    static Condition pageEquals(qint64 page);
    static Condition romanEquals(const QString& roman);
    static Condition idEquals(qint64 id);
    static Condition bodyContains(const QString& text);
    static Condition noteContains(const QString& text);
    static Condition allOf(std::vector<Condition> parts);
    static Condition anyOf(std::vector<Condition> parts);
    // Holds for no record: what a key that is not a number selects.
    static Condition never();

    Kind kind() const { return m_kind; }
    qint64 number() const { return m_number; }
    const QString& value() const { return m_value; }
    const std::vector<Condition>& parts() const { return m_parts; }

    // A readable form, for captions and diagnostics only; values appear quoted.
    QString describe() const;

    bool operator==(const Condition& other) const;

private:
    Condition(Kind kind) : m_kind(kind) {}
    Kind m_kind;
    qint64 m_number = 0;
    QString m_value;
    std::vector<Condition> m_parts;
};

// What a record set is opened on: the whole table, or the records of the table for which a
// condition holds.
class RecordSource
{
public:
    static RecordSource table();
    static RecordSource where(Condition condition);

    bool isTable() const { return m_isTable; }
    const Condition& condition() const { return m_condition; }
    // "tblMain" for the whole table; a readable query otherwise.
    QString text() const;

    bool operator==(const RecordSource& other) const;

private:
    RecordSource() : m_condition(Condition::never()) {}
    bool m_isTable = true;
    Condition m_condition;
};

} // namespace tessavel
