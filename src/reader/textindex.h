#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tessavel {

// The case-folded text of every record in one buffer, for finds that scan the book at the
// speed of a byte search instead of one comparison per record.
class TextIndex
{
public:
    void build(const std::vector<QString>& texts);
    // The same from texts held in UTF-8, folded without decoding their ASCII parts.
    void buildUtf8(std::size_t count, const std::function<const QByteArray&(std::size_t)>& textOf);
    // Adds one row at the end, from its text in UTF-8: the index grows as the book is read.
    void appendUtf8(const char* text, std::size_t size);
    // Adds one row whose text is folded already (another index's rowText).
    void appendFoldedRow(std::string_view folded)
    {
        m_text.append(folded);
        m_text.push_back('\0');
        m_starts.push_back(std::uint32_t(m_text.size()));
    }
    void clear();
    void reserve(std::size_t bytes, std::size_t rows);
    // Once no more rows come: gives back the room of the row table.
    void squeeze();
    bool isBuilt() const { return m_built; }
    int rowCount() const { return int(m_starts.size()) - 1; }

    static QByteArray fold(const QString& text);

    // Whether row's folded text contains the folded needle.
    bool contains(int row, const QByteArray& needle) const;
    // The first row in [from, to) whose text holds the needle and that accept() takes; -1 if none.
    int findForward(const QByteArray& needle, int from, int to,
                    const std::function<bool(int)>& accept) const;
    // The last row in [from, to) whose text holds the needle and that accept() takes; -1 if none.
    int findBackward(const QByteArray& needle, int from, int to,
                     const std::function<bool(int)>& accept) const;
    // One flag per row: whether its text holds the needle.
    std::vector<char> matchAll(const QByteArray& needle) const;
    // Clears the flag of every flagged row whose text does not hold the needle: row by row
    // when the flagged rows are a small part of the text, else by one scan of all of it.
    void keepMatching(const QByteArray& needle, std::vector<char>& flags) const;

    std::size_t bytes() const { return m_text.size(); }
    // Where a row's folded text begins in the buffer, and that text without its separator.
    std::size_t rowStart(int row) const { return m_starts[std::size_t(row)]; }
    std::string_view rowText(int row) const
    {
        return std::string_view(m_text).substr(m_starts[std::size_t(row)],
                                               m_starts[std::size_t(row) + 1] -
                                                   m_starts[std::size_t(row)] - 1);
    }

private:
    int rowOf(std::size_t offset) const;
    // Offset of the first hit in [begin, end) that lies wholly inside one row, or npos.
    std::size_t search(const QByteArray& needle, std::size_t begin, std::size_t end) const;

    std::string m_text;                     // rows separated by a NUL byte
    std::vector<std::uint32_t> m_starts{0}; // start of each row, then the end of the buffer
    bool m_built = false;
};

} // namespace tessavel
