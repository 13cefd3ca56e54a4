// The book engine: record-set moves, finds against a brute-force scan, conditions taken
// literally, bookmarks, counts and the repositioning notification.

#include "fixtures.h"
#include "reader/book.h"
#include "reader/bytesearch.h"
#include "reader/recordset.h"
#include "reader/sectionlist.h"
#include "reader/textindex.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

#include <QTest>
#include <sqlite3.h>

using namespace tessavel;
using namespace tessavel::test;

namespace {

// Tallies the two callbacks separately, so a test can show that a single repositioning reports
// once through validate and once through reposition. The counts never reset, so expected values
// have to include the notification from refresh when the listener was added before it.
struct Counter final : RecordSetListener
{
    int validates = 0;
    int repositions = 0;
    void validate(RecordSet&) override { ++validates; }
    void reposition(RecordSet&) override { ++repositions; }
};

// Row numbers in the tests are these section numbers minus one: "grace" is in rows 0, 5 and 9,
// "love" in rows 6 and 7. Page 4 has no section and page 8 has two, which the page conditions rely
// on. Adding, moving or rewording a section shifts row numbers, romans and counts written out
// literally in many tests below.
Sections engineBook()
{
    return {
        section("1", 1, "Grace is the first word."),
        section("2", 1, "A text with 'single' and \"double\" quotes."),
        section("3", 2,
                "Percent 100% and under_score and star * and query ? and [brackets] \\ slash."),
        section("4", 3, "ÉCLAT of the dawn; l'éclat again."),
        section("5", 3, "Nothing to see here."),
        section("6", 5, "The soul's grace, and GRACE once more.\nA line break then grace."),
        section("7", 6, "Unity and love."),
        section("8", 8, "Love without unity."),
        section("9", 8, "éclat at the end: Éclat"),
        section("10", 9, "last section speaks of grace"),
    };
}

// A book large enough that finds read it in many blocks: 2,400 sections, a few of them long.
Sections largeBook()
{
    // Row i becomes section i + 1 on page 1 + i / 10, so the pages run from 1 to 240 with ten
    // sections on each. Row 2290, for instance, is section 2291 and the first one on page 230.
    constexpr int n = 2400;
    Sections sections;
    for (int i = 0; i < n; ++i) {
        QString body = QStringLiteral("Section %1 has EVERY word").arg(i);
        // These two periods give the common words known counts: "Tenth" is in 240 rows and
        // "member" in 800. Both hold where i is a multiple of 30, which is 80 rows.
        if (i % 10 == 0)
            body += QStringLiteral(" and a Tenth");
        if (i % 3 == 0)
            body += QStringLiteral(" member");
        // The rows are 7 and 2394. Only 2394 is also a multiple of 3, so a search limited to the
        // "member" rows finds this word once instead of twice.
        if (i == 7 || i == n - 6)
            body += QStringLiteral(" FarApart");
        // Row 4 is no multiple of 3, so this word is absent from the "member" query and a find
        // inside that query must report no match. The word near the end sits in row 2397, which is
        // a multiple of 3 and stays findable there.
        if (i == 4)
            body += QStringLiteral(" firstonly");
        if (i == n - 3)
            body += QStringLiteral(" lastonly");
        // Twelve rows, 0, 211 and so on up to 2321, gain 6,000 characters each. Of these only row
        // 0 is also a multiple of both 3 and 10, which is what one of the AND queries comes down
        // to.
        if (i % 211 == 0)
            body += QStringLiteral(" filler text").repeated(500);
        if (i == 1200) // a hit far from the end of its own long section
            body += QStringLiteral(" earlyword") + QStringLiteral(" padding").repeated(1000);
        sections.push_back(section(QString::number(i + 1), 1 + i / 10, body));
    }
    return sections;
}

// The rows whose text holds the needle, ignoring case, by plain comparison.
std::vector<int> bruteForce(const Book& book, const QString& needle, bool inNote = false)
{
    std::vector<int> rows;
    for (int r = 0; r < book.rowCount(); ++r) {
        const BookRecord& rec = book.record(r);
        const QString& text = inNote ? rec.note : rec.body();
        if ((!inNote || !rec.noteIsNull) && text.contains(needle, Qt::CaseInsensitive))
            rows.push_back(r);
    }
    return rows;
}

} // namespace

// Qt Test runs the private slots in order of declaration and calls a slot once for each row of the
// slot with the same name plus _data. The two books opened in initTestCase are shared by many
// tests and must stay as written; tests that change a note or need odd contents create their own
// file in the temporary directory. Several later tests open large.mdb again to get a book that has
// only its first rows read.
class TestEngine final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Both books are declared after the directory. Members are destroyed in reverse order, so the
    // books release their files before the directory that holds them is removed; some platforms
    // refuse to delete an open file.
    std::unique_ptr<Book> m_book;
    std::unique_ptr<Book> m_large;

private Q_SLOTS:
    // Runs once before the tests. A failed check here makes Qt Test skip the tests, so they can
    // dereference both book pointers without checking them again. It also leaves large.mdb on disk
    // for the tests that open a fresh connection to it.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("search.mdb"));
        writeBook(path, engineBook());
        m_book = Book::open(path);
        QVERIFY(m_book);
        QCOMPARE(m_book->rowCount(), 10);
        const QString large = m_dir.filePath(QStringLiteral("large.mdb"));
        writeBook(large, largeBook());
        m_large = Book::open(large);
        QVERIFY(m_large);
    }

    void finds_data()
    {
        QTest::addColumn<QString>("needle");
        QTest::newRow("plain word, many sections") << "grace";
        QTest::newRow("upper case needle") << "GRACE";
        QTest::newRow("non-ASCII letters in both cases") << "éclat";
        QTest::newRow("non-ASCII needle in capitals") << "ÉCLAT";
        QTest::newRow("apostrophe") << "soul's";
        QTest::newRow("single quotes") << "'single'";
        QTest::newRow("double quotes") << "\"double\"";
        QTest::newRow("percent literal") << "100%";
        QTest::newRow("underscore literal") << "under_score";
        QTest::newRow("star literal") << "star *";
        QTest::newRow("question mark literal") << "query ?";
        QTest::newRow("brackets literal") << "[brackets]";
        QTest::newRow("backslash literal") << "\\ slash";
        // No section has these two characters side by side, so the expected list is empty. Taken
        // as wildcards they would match any text with at least one character, and the find would
        // return the whole book.
        QTest::newRow("pattern chars alone match nothing else") << "%_";
        // The blanks are part of the needle. Row 0 begins with the word and row 9 ends with it, so
        // neither has a blank on both sides; row 5 matches through "and GRACE once".
        QTest::newRow("whole word padding") << " grace ";
        QTest::newRow("across a line break") << "more.\r\nA line";
        QTest::newRow("not in the book") << "zephyr";
        // Section 1 ends in "word." and section 2 begins with "A text". In an index that lays its
        // texts one after the other with a byte between them, this needle could match over the
        // boundary, yet no single section contains it.
        QTest::newRow("never across two sections")
            << (QStringLiteral("word.") + QChar(0) + QStringLiteral("a text"));
    }

    // Checks both directions against the same list, so a hit that is skipped, repeated or out of
    // order shows up as a difference. The loops end only through noMatch, which is why the last,
    // failing find must set it.
    void finds()
    {
        QFETCH(QString, needle);
        const std::vector<int> expected = bruteForce(*m_book, needle);
        RecordSet rs(m_book.get());
        rs.refresh();
        const Condition c = Condition::bodyContains(needle);

        // find first, then find next until no match: exactly the expected rows, in order
        std::vector<int> forward;
        rs.findFirst(c);
        while (!rs.noMatch()) {
            forward.push_back(rs.currentRow());
            rs.findNext(c);
        }
        QCOMPARE(forward, expected);

        // find last, then find previous
        std::vector<int> backward;
        rs.findLast(c);
        while (!rs.noMatch()) {
            // Hits arrive from the last row to the first, and inserting at the front turns them
            // back into ascending order for the comparison.
            backward.insert(backward.begin(), rs.currentRow());
            rs.findPrevious(c);
        }
        QCOMPARE(backward, expected);
    }

    // The fast folding must give exactly the bytes of Qt's case folding, also where a
    // character folds to ASCII, to several characters, or is half of a surrogate pair.
    void foldIsQtCaseFolding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("ASCII in both cases") << QStringLiteral("The SOUL's Grace @[`{ 09");
        QTest::newRow("accents between ASCII") << QStringLiteral("ÉCLAT and éclat, Ærø");
        // The Kelvin sign folds to k and the long s to s. Three and two UTF-8 bytes shrink to one,
        // so folding cannot assume that the output is as long as the input, nor that a non-ASCII
        // character stays non-ASCII.
        QTest::newRow("Kelvin sign and long s fold to ASCII")
            << QStringLiteral("\u212Aind \u017Fun");
        QTest::newRow("sharp s and capital sharp s") << QStringLiteral("Straße STRA\u1E9EE");
        // Capital sigma, small sigma and the final sigma at the end of a word fold to the same
        // letter. Plain lower-casing would leave the final form distinct, so this row tells the
        // two operations apart.
        QTest::newRow("Greek sigmas") << QStringLiteral("ΣΟΦΙΑ σοφίας");
        // U+10400 folds to U+10428. The change is visible only if both halves of the pair are
        // folded together as one character.
        QTest::newRow("surrogate pair") << QStringLiteral("x\U00010400y\U00010428");
        // 0xD801 is the high half of the pair for U+10400, here followed by an ordinary letter.
        // The folding must not swallow that letter as if it were the low half.
        QTest::newRow("lone high surrogate before ASCII")
            << (QString(QChar(0xD801)) + QStringLiteral("ab"));
        QTest::newRow("lone low surrogate at the end") << (QStringLiteral("ab") + QChar(0xDC00));
        // QStringLiteral takes its length from the array, so the NUL is kept and the text has
        // three units. Code that stopped at the NUL would lose the capital B after it.
        QTest::newRow("NUL inside") << QString(QStringLiteral("a\0B"));
        QTest::newRow("CR LF and dash") << QStringLiteral("One\r\nTwo\u2014Three");
        QString ascii;
        for (char16_t c = 0; c < 0x80; ++c)
            ascii += QChar(c);
        // The slices make the ASCII runs 128, 125, 123 and 128 units long, starting at offsets 0,
        // 129, 255 and 380. Code that works through ASCII in fixed steps thus meets different
        // alignments and different remainders at the end of a run.
        QTest::newRow("every ASCII unit, long runs between others")
            << (ascii + QStringLiteral("\u00C9") + ascii.sliced(3) + QChar(0xD801) +
                ascii.sliced(5) + QStringLiteral("\u212A\u0130") + ascii);
    }

    // Compares three routes with Qt's result: folding one text, building an index from strings,
    // and building one from UTF-8. The same text goes in twice and is looked up in row 1, so the
    // start of the second row has to be right as well.
    void foldIsQtCaseFolding()
    {
        QFETCH(QString, text);
        const QByteArray expected = text.toCaseFolded().toUtf8();
        QCOMPARE(TextIndex::fold(text), expected);
        TextIndex index;
        index.build({text, text});
        // An index spends one byte per row beyond the folded text. An empty text therefore gives 2
        // * (0 + 1) = 2 bytes for the two rows, and a text folding to three bytes gives 8.
        QCOMPARE(index.bytes(), 2 * std::size_t(expected.size() + 1));
        QVERIFY(index.contains(1, expected));
        // the same from UTF-8, as the book holds its texts; a lone surrogate has no UTF-8 form,
        // so the bytes are those of the text as it would be stored
        const QByteArray utf8 = text.toUtf8();
        TextIndex fromUtf8;
        // The return type is spelled out because a lambda would otherwise deduce a plain
        // QByteArray and return a copy instead of a reference to the array that outlives the call.
        fromUtf8.buildUtf8(2, [&utf8](std::size_t) -> const QByteArray& { return utf8; });
        const QByteArray stored = QString::fromUtf8(utf8).toCaseFolded().toUtf8();
        QCOMPARE(fromUtf8.bytes(), 2 * std::size_t(stored.size() + 1));
        QVERIFY(fromUtf8.contains(1, stored));
    }

    // Malformed bytes have to fold to what Qt makes of them when decoding, replacement characters
    // included; otherwise a find over the raw bytes and the text shown to the user would disagree.
    void foldOfInvalidUtf8IsThatOfItsDecodedText()
    {
        // The array holds a lead byte followed by a bracket, a three-byte sequence cut short by a
        // letter, a proper capital E with acute, and two bytes that never occur in UTF-8. The
        // literal is split because a hex escape takes in as many hex digits as follow: "\x28B"
        // would be read as one escape.
        const QByteArray bytes("A\xC3\x28"
                               "B\xE2\x82"
                               "Caf\xC3\x89\xFF\xFE"
                               "Z");
        TextIndex index;
        index.buildUtf8(1, [&bytes](std::size_t) -> const QByteArray& { return bytes; });
        const QByteArray expected = QString::fromUtf8(bytes).toCaseFolded().toUtf8();
        QCOMPARE(index.bytes(), std::size_t(expected.size() + 1));
        QVERIFY(index.contains(0, expected));
    }

    // Finds on a book large enough that a backward find reads it in several blocks, in the
    // table and inside a query's result, against a brute-force scan.
    void findsOnALargeBook_data()
    {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<bool>("inQuery");
        // Each needle runs once over the table and once inside the query for "member". The suffix
        // keeps the two data tags apart, as the needle's description is the same in both.
        for (const bool q : {false, true}) {
            const char* where = q ? " in a query" : "";
            QTest::addRow("in every section%s", where) << "every" << q;
            // The needle is a prefix of the number in the text, so it matches rows 2, 20 to 29,
            // 200 to 299 and 2000 to 2399: 511 hits, most of them in one unbroken stretch near the
            // end.
            QTest::addRow("at the start of some sections%s", where) << "section 2" << q;
            QTest::addRow("in every tenth%s", where) << "tenth" << q;
            QTest::addRow("in the long sections only%s", where) << "filler" << q;
            QTest::addRow("near both ends%s", where) << "farapart" << q;
            QTest::addRow("at the start of a long section%s", where) << "earlyword" << q;
            QTest::addRow("once near the start%s", where) << "firstonly" << q;
            QTest::addRow("once near the end%s", where) << "lastonly" << q;
            QTest::addRow("not there%s", where) << "nowhere" << q;
        }
    }

    void findsOnALargeBook()
    {
        QFETCH(QString, needle);
        QFETCH(bool, inQuery);
        std::vector<int> expected;
        // In query mode the expected hits are those of the table that also belong to the query.
        // The binary search works because the brute-force scan returns its rows in ascending
        // order.
        const std::vector<int> members = bruteForce(*m_large, QStringLiteral("member"));
        for (const int row : bruteForce(*m_large, needle))
            if (!inQuery || std::binary_search(members.begin(), members.end(), row))
                expected.push_back(row);

        RecordSet rs(m_large.get());
        if (inQuery)
            rs.setRecordSource(
                RecordSource::where(Condition::bodyContains(QStringLiteral("member"))));
        rs.refresh();
        const Condition c = Condition::bodyContains(needle);
        std::vector<int> forward;
        for (rs.findFirst(c); !rs.noMatch(); rs.findNext(c))
            forward.push_back(rs.currentRow());
        QCOMPARE(forward, expected);
        std::vector<int> backward;
        for (rs.findLast(c); !rs.noMatch(); rs.findPrevious(c))
            backward.insert(backward.begin(), rs.currentRow());
        QCOMPARE(backward, expected);
        // From the records next to each hit, whatever lies between them and the hit.
        for (const int row : expected) {
            // Starts one record after the hit and searches back, then one record before it and
            // searches forward. With a hit in the last row, moveNext leaves the record set at its
            // end, and with one in the first row movePrevious leaves it before its start; the
            // finds must work from both of these positions. Inside a query the neighbours are
            // those of the query, not of the table.
            QVERIFY(rs.setBookmark(Bookmark{row}));
            rs.moveNext();
            rs.findPrevious(c);
            QCOMPARE(rs.currentRow(), row);
            rs.movePrevious();
            rs.findNext(c);
            QCOMPARE(rs.currentRow(), row);
        }
    }

    // Queries on the large book against a brute-force test of every section: an AND looks
    // at fewer rows term by term, which must never change which rows it selects.
    void queriesOnALargeBook_data()
    {
        QTest::addColumn<int>("query");
        QTest::newRow("AND of frequent terms") << 0;
        QTest::newRow("AND starting with a rare term") << 1;
        QTest::newRow("AND narrowed to a long section") << 2;
        QTest::newRow("AND with an OR and a page inside") << 3;
        QTest::newRow("AND with no row left") << 4;
        QTest::newRow("OR of rare terms") << 5;
    }

    // Pairs each condition with a plain predicate that says the same in C++, runs the predicate
    // over the whole table, and requires the query to select exactly those rows in table order.
    void queriesOnALargeBook()
    {
        QFETCH(int, query);
        auto has = [](const BookRecord& r, const char* word) {
            return r.body().contains(QLatin1String(word), Qt::CaseInsensitive);
        };
        auto body = [](const char* word) { return Condition::bodyContains(QLatin1String(word)); };
        Condition c = Condition::never();
        // The predicates capture the helper "has" by reference, so they may only be called while
        // this function is running, as the loop below does.
        std::function<bool(const BookRecord&)> holds;
        switch (query) {
        case 0:
            // Holds where the row number is a multiple of 30: 80 rows from 0 to 2370.
            c = Condition::allOf({body("every"), body("tenth"), body("member")});
            holds = [&](const BookRecord& r) {
                return has(r, "every") && has(r, "tenth") && has(r, "member");
            };
            break;
        case 1:
            // The first term alone leaves row 4. The two that follow must still be tested on it,
            // and both hold, since its text begins with "Section 4".
            c = Condition::allOf({body("firstonly"), body("every"), body("section 4")});
            holds = [&](const BookRecord& r) {
                return has(r, "firstonly") && has(r, "every") && has(r, "section 4");
            };
            break;
        case 2:
            // The first three terms leave only row 0, the one multiple of 3, 10 and 211 in the
            // book. The last word occurs only in the long sections' filler, so row 0 passes it
            // too.
            c = Condition::allOf({body("member"), body("tenth"), body("filler"), body("text")});
            holds = [&](const BookRecord& r) {
                return has(r, "member") && has(r, "tenth") && has(r, "filler") && has(r, "text");
            };
            break;
        case 3:
            // The nested OR gives rows 7, 2394 and 40 to 49, the latter being page 5. With the
            // "member" term, rows 42, 45, 48 and 2394 remain, so hits from both branches survive.
            c = Condition::allOf({body("member"),
                                  Condition::anyOf({body("farapart"), Condition::pageEquals(5)}),
                                  body("word")});
            holds = [&](const BookRecord& r) {
                return has(r, "member") && (has(r, "farapart") || r.page == 5) && has(r, "word");
            };
            break;
        case 4:
            // The two rare words are in rows 4 and 2397. Once the second term has removed the last
            // candidate, the third has nothing left to look at and must not bring rows back.
            c = Condition::allOf({body("firstonly"), body("lastonly"), body("every")});
            holds = [](const BookRecord&) { return false; };
            break;
        default:
            // Selects rows 7, 1200, 2394 and 2397. They come from different terms, and the result
            // must be in table order, not in the order of the terms.
            c = Condition::anyOf({body("farapart"), body("lastonly"), body("earlyword")});
            holds = [&](const BookRecord& r) {
                return has(r, "farapart") || has(r, "lastonly") || has(r, "earlyword");
            };
            break;
        }
        std::vector<int> expected;
        for (int row = 0; row < m_large->rowCount(); ++row)
            if (holds(m_large->record(row)))
                expected.push_back(row);
        RecordSet rs(m_large.get());
        rs.setRecordSource(RecordSource::where(c));
        rs.refresh();
        std::vector<int> rows;
        // Relies on refresh leaving the record set on its first record. For a query without rows
        // it is at its end at once, so the loop body never runs and the list stays empty.
        for (; !rs.eof(); rs.moveNext())
            rows.push_back(rs.currentRow());
        QCOMPARE(rows, expected);
        QCOMPARE(rs.recordCount(), int(expected.size()));
    }

    // Two moves lead to row 2. The failing find must leave that row current, so that the next
    // search goes on from where the user is; "grace" is then found in row 5.
    void noMatchKeepsTheCurrentRecord()
    {
        RecordSet rs(m_book.get());
        rs.refresh();
        rs.moveNext();
        rs.moveNext();
        rs.findNext(Condition::bodyContains(QStringLiteral("zephyr")));
        QVERIFY(rs.noMatch());
        QCOMPARE(rs.currentRow(), 2);
        rs.findNext(
            Condition::bodyContains(QStringLiteral("grace"))); // the next find sets it again
        QVERIFY(!rs.noMatch());
    }

    void noMatchOutlivesMovesInsideItsNotification()
    {
        // A listener that walks the record set on every notification, as the page view does.
        struct Walker final : RecordSetListener
        {
            // moveNext and setBookmark notify the listeners again. Without this flag the walker
            // would call itself without end.
            bool walking = false;
            bool seenInside = false;
            void reposition(RecordSet& rs) override
            {
                // Before the first record and after the last there is nothing to bookmark, so the
                // walker leaves those notifications alone.
                if (walking || !rs.hasCurrent())
                    return;
                walking = true;
                // Looks at noMatch before moving, since the moves below might change it. Once seen
                // it stays set, whatever later notifications report.
                seenInside = seenInside || rs.noMatch();
                const Bookmark b = rs.bookmark();
                // The walk ends where it began, so the record set's position after the find is the
                // find's own doing. These inner moves succeed, and their outcome must not replace
                // the find's when it returns.
                rs.moveNext();
                rs.setBookmark(b);
                walking = false;
            }
        } walker;
        RecordSet rs(m_book.get());
        rs.addListener(&walker);
        rs.refresh();
        rs.findNext(Condition::bodyContains(QStringLiteral("zephyr")));
        QVERIFY(walker.seenInside);
        QVERIFY(rs.noMatch()); // still the find's outcome when it returns
        QCOMPARE(rs.currentRow(), 0);
        rs.findNext(Condition::bodyContains(QStringLiteral("grace")));
        QVERIFY(!rs.noMatch());
        rs.removeListener(&walker);
    }

    // The record set has one position before the first record and one after the last. Neither has
    // a current record: current() gives nothing and a field is null. Moves and finds still work
    // from there, and moving on past the end changes nothing.
    void endsOfTheRecordSet()
    {
        RecordSet rs(m_book.get());
        rs.refresh();
        QVERIFY(!rs.bof() && !rs.eof());
        rs.movePrevious();
        QVERIFY(rs.bof() && !rs.eof());
        QVERIFY(!rs.current());
        rs.moveLast();
        QCOMPARE(rs.field(u"roman").toString(), QStringLiteral("10"));
        rs.moveNext();
        QVERIFY(rs.eof() && !rs.bof());
        QVERIFY(rs.field(u"body").isNull());
        rs.moveNext(); // stays at the end
        QVERIFY(rs.eof());
        // From the position after the last record, a backward find must include the last record
        // itself. Section 10 contains the word and is therefore the hit.
        rs.findPrevious(Condition::bodyContains(QStringLiteral("grace")));
        QCOMPARE(rs.field(u"roman").toString(), QStringLiteral("10"));
    }

    // With no rows, both end flags are set together, unlike in a filled record set, where the
    // tests above see only one at a time. Moves have nowhere to go and must leave both flags set.
    void emptyQueryIsBofAndEof()
    {
        RecordSet rs(m_book.get());
        rs.setRecordSource(RecordSource::where(Condition::bodyContains(QStringLiteral("zephyr"))));
        rs.refresh();
        QVERIFY(rs.bof() && rs.eof());
        QCOMPARE(rs.recordCount(), 0);
        rs.moveFirst();
        rs.moveNext();
        QVERIFY(rs.bof() && rs.eof());
    }

    void queryKeepsTableOrderAndAndBindsBeforeOr()
    {
        // unity OR love AND without: AND binds first
        const Condition c = Condition::anyOf(
            {Condition::bodyContains(QStringLiteral("unity")),
             Condition::allOf({Condition::bodyContains(QStringLiteral("love")),
                               Condition::bodyContains(QStringLiteral("without"))})});
        RecordSet rs(m_book.get());
        rs.setRecordSource(RecordSource::where(c));
        rs.refresh();
        // "unity" selects rows 6 and 7, and "love" with "without" selects row 7, which gives two
        // rows. Had OR been bound first, "without" would apply to the whole and leave row 7 alone.
        QCOMPARE(rs.recordCount(), 2);
        QCOMPARE(rs.field(u"roman").toString(), QStringLiteral("7"));
        rs.moveNext();
        QCOMPARE(rs.field(u"roman").toString(), QStringLiteral("8"));
        QVERIFY(!rs.recordSource().isTable());
        QCOMPARE(RecordSource::table().text(), QStringLiteral("tblMain"));

        // finds work inside the query's result only
        rs.findFirst(Condition::bodyContains(QStringLiteral("love")));
        QCOMPARE(rs.field(u"roman").toString(), QStringLiteral("7"));
        // The table has this word in rows 0, 5 and 9, none of them in the query, so the find must
        // not reach outside the result.
        rs.findFirst(Condition::bodyContains(QStringLiteral("grace")));
        QVERIFY(rs.noMatch());
    }

    void otherConditions_data()
    {
        QTest::addColumn<int>("kind"); // 0 page, 1 roman, 2 id
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expectedRoman");
        // Sections 8 and 9 are both on page 8; findFirst must return the earlier one.
        QTest::newRow("page with sections") << 0 << "8"
                                            << "8";
        QTest::newRow("page without a section") << 0 << "4"
                                                << "";
        QTest::newRow("roman") << 1 << "9"
                               << "9";
        QTest::newRow("roman not there") << 1 << "99"
                                         << "";
        // If the value were pasted into SQL, the quote would end the string and the OR would match
        // any row. As a plain value it equals no section number.
        QTest::newRow("roman with a quote is a value") << 1 << "1' OR '1'='1"
                                                       << "";
        QTest::newRow("id") << 2 << "6"
                            << "6";
    }

    void otherConditions()
    {
        QFETCH(int, kind);
        QFETCH(QString, value);
        QFETCH(QString, expectedRoman);
        const Condition c = kind == 0   ? Condition::pageEquals(value.toLongLong())
                            : kind == 1 ? Condition::romanEquals(value)
                                        : Condition::idEquals(value.toLongLong());
        RecordSet rs(m_book.get());
        rs.refresh();
        // Leaves the last record current before the search. The matches for page 8 and ID 6 lie
        // before it, so findFirst has to start at the beginning and not at the current record.
        rs.moveLast();
        rs.findFirst(c);
        QCOMPARE(rs.noMatch(), expectedRoman.isEmpty());
        if (!expectedRoman.isEmpty())
            QCOMPARE(rs.field(u"roman").toString(), expectedRoman);
    }

    void bookmarksAndCount()
    {
        RecordSet rs(m_book.get());
        rs.refresh();
        QCOMPARE(rs.recordCount(), 10);
        rs.moveNext();
        rs.moveNext();
        // Marks row 2, which is section 3. The bookmark stands for the row in the book and not for
        // a place in the result: in the later query for "love", rows 6 and 7, it finds no
        // counterpart although the query has two records.
        const Bookmark mark = rs.bookmark();
        rs.moveLast();
        QVERIFY(rs.setBookmark(mark));
        QCOMPARE(rs.field(u"roman").toString(), QStringLiteral("3"));
        // a bookmark of a record outside a query's result does not move
        rs.setRecordSource(RecordSource::where(Condition::bodyContains(QStringLiteral("love"))));
        rs.refresh();
        // The refused bookmark leaves the position that refresh set, the first record of the
        // query, section 7.
        QVERIFY(!rs.setBookmark(mark));
        QCOMPARE(rs.field(u"roman").toString(), QStringLiteral("7"));
    }

    void notificationsOncePerRepositioning()
    {
        RecordSet rs(m_book.get());
        Counter counter;
        rs.addListener(&counter);
        rs.refresh();
        QCOMPARE(counter.repositions, 1);
        rs.moveNext();
        rs.findNext(Condition::bodyContains(QStringLiteral("grace")));
        rs.findNext(Condition::bodyContains(QStringLiteral("zephyr"))); // no match still notifies
        rs.setBookmark(Bookmark{0});
        rs.moveLast();
        // One each for refresh, moveNext, the find that hits, the find that misses, setBookmark
        // and moveLast makes six. Validate must have been called just as often.
        QCOMPARE(counter.repositions, 6);
        QCOMPARE(counter.validates, 6);
        // The counter is declared after the record set and is destroyed before it, so it has to be
        // taken off the listeners while it still exists.
        rs.removeListener(&counter);
    }

    // Works on a file of its own, because it writes notes and the shared book must keep none. It
    // covers a search through notes just written, a second connection to the same file, and notes
    // coming back from that connection.
    void notesAreWrittenAndFound()
    {
        const QString path = m_dir.filePath(QStringLiteral("notes.mdb"));
        writeBook(path, engineBook());
        auto book = Book::open(path);
        QVERIFY(book);
        QVERIFY(book->writeNote(3, QStringLiteral("My NOTE on Éclat")));
        QVERIFY(book->writeNote(7, QStringLiteral("another note")));
        RecordSet rs(book.get());
        rs.refresh();
        const Condition c = Condition::noteContains(QStringLiteral("note"));
        rs.findFirst(c);
        QCOMPARE(rs.currentRow(), 3);
        rs.findNext(c);
        QCOMPARE(rs.currentRow(), 7);
        rs.findNext(c);
        QVERIFY(rs.noMatch());
        rs.findFirst(Condition::noteContains(QStringLiteral("éclat")));
        QCOMPARE(rs.currentRow(), 3);

        // another connection sees the note in the file
        auto again = Book::open(path);
        QCOMPARE(again->record(3).note, QStringLiteral("My NOTE on Éclat"));
        QVERIFY(again->record(0).noteIsNull);
        // and the first connection sees the second one's notes after a refresh
        QVERIFY(again->writeNote(0, QStringLiteral("from elsewhere")));
        // Refreshing a record set also makes the underlying book take over notes changed in the
        // file. The check reads the note from the book, not from the record set.
        rs.refresh();
        QCOMPARE(book->record(0).note, QStringLiteral("from elsewhere"));
    }

    void brokenFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("phrase");
        // A row with content is written to disk as it is. A row with empty content has its file
        // created by SQLite from the statement in the second column, so that it is a valid
        // database with the wrong table.
        QTest::newRow("not a database")
            << QByteArray("this is plain text, not a book") << QString() << "not a book database";
        QTest::newRow("no tblMain") << QByteArray() << "CREATE TABLE other (x)"
                                    << "no table tblMain";
        QTest::newRow("a field missing")
            << QByteArray()
            << "CREATE TABLE tblMain (ID INTEGER PRIMARY KEY, body TEXT, note TEXT, page INTEGER)"
            << "lacks a field: roman";
    }

    void brokenFilesAreRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, sql);
        QFETCH(QString, phrase);
        // Naming the file after the data row gives each case a new file; a table left over from an
        // earlier case would make CREATE TABLE fail.
        const QString path =
            m_dir.filePath(QStringLiteral("broken-%1.mdb").arg(QTest::currentDataTag()));
        if (!content.isEmpty()) {
            // The file object goes out of scope at the end of this block, which flushes and closes
            // it before the bytes are read back below.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        } else {
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr),
                     SQLITE_OK);
            sqlite3_close(db);
        }
        QFile before(path);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray bytes = before.readAll();
        // QFile cannot be opened twice, so it is closed here and opened again after the attempt,
        // to compare the contents before and after.
        before.close();
        BookOpenError error;
        QVERIFY(!Book::open(path, &error));
        QVERIFY2(error.detail.contains(phrase), qPrintable(error.detail));
        QVERIFY(before.open(QIODevice::ReadOnly));
        QCOMPARE(before.readAll(), bytes); // the file is not changed
    }

    // Opening sizes its first allocation from the table's rowids: a book whose IDs are far
    // apart, or a table without rowids, must still load every row in the table's order.
    void loadsWhateverTheRowids_data()
    {
        QTest::addColumn<QString>("create");
        QTest::newRow("IDs far apart")
            << "CREATE TABLE tblMain (ID INTEGER PRIMARY KEY, body TEXT, "
               "note TEXT, roman TEXT, page INTEGER)";
        QTest::newRow("without rowid")
            << "CREATE TABLE tblMain (ID INTEGER PRIMARY KEY, body TEXT, "
               "note TEXT, roman TEXT, page INTEGER) WITHOUT ROWID";
    }

    void loadsWhateverTheRowids()
    {
        QFETCH(QString, create);
        const QString path =
            m_dir.filePath(QStringLiteral("rowids-%1.mdb").arg(QTest::currentDataTag()));
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        // The rows go in out of order and must come out by ID: 7, 900000, 4000000000. Space for as
        // many rows as the largest ID would be out of proportion to three rows, and that ID also
        // exceeds a signed 32-bit integer. In the second case there is no rowid to ask for at all.
        const QString sql = create + QStringLiteral("; INSERT INTO tblMain VALUES "
                                                    "(4000000000, 'last', NULL, 'c', 3), "
                                                    "(7, 'first', NULL, 'a', 1), "
                                                    "(900000, 'middle', 'n', 'b', 2)");
        QCOMPARE(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        auto book = Book::open(path);
        QVERIFY(book);
        QCOMPARE(book->rowCount(), 3);
        QCOMPARE(book->record(0).body(), QStringLiteral("first"));
        QCOMPARE(book->record(1).note, QStringLiteral("n"));
        QCOMPARE(book->record(2).id, Q_INT64_C(4000000000));
    }

    // Opening reads only the first rows; whatever is asked first of a book not yet read to
    // the end answers for the whole book, as on one that is.
    void answersBeforeTheBookIsRead_data()
    {
        QTest::addColumn<int>("operation");
        QTest::newRow("find next of a word near the end") << 0;
        QTest::newRow("find last") << 1;
        QTest::newRow("query") << 2;
        QTest::newRow("move last") << 3;
        QTest::newRow("record count") << 4;
        QTest::newRow("find first of a late page") << 5;
        QTest::newRow("moving next past the first rows") << 6;
        QTest::newRow("note search") << 7;
    }

    // Runs one operation on a book read to its end and on one just opened, and requires the same
    // answer. The checks between the two make sure that the second book really had most of its
    // rows unread when the operation began.
    void answersBeforeTheBookIsRead()
    {
        QFETCH(int, operation);
        const QString path = m_dir.filePath(QStringLiteral("lazy.mdb"));
        // The data rows share one file, so only the first to run writes it. The connection that
        // adds the note is closed at the end of this block, before the books under test are
        // opened.
        if (!QFile::exists(path)) {
            writeBook(path, largeBook());
            auto withNote = Book::open(path);
            QVERIFY(withNote->writeNote(2300, QStringLiteral("a late Note")));
        }
        // The operations build their own record set and return their result as text, so that rows,
        // counts and section numbers can be compared alike. On this book the answers are, in
        // order, 2397, 2394, "240 2390", 2400, 2400, 2291, 2400 and 2301.
        auto run = [operation](Book& book) {
            RecordSet rs(&book);
            switch (operation) {
            case 0:
                rs.refresh();
                rs.findNext(Condition::bodyContains(QStringLiteral("LASTONLY")));
                return QString::number(rs.currentRow());
            case 1:
                rs.refresh();
                rs.findLast(Condition::bodyContains(QStringLiteral("farapart")));
                return QString::number(rs.currentRow());
            case 2:
                rs.setRecordSource(
                    RecordSource::where(Condition::bodyContains(QStringLiteral("tenth"))));
                rs.refresh();
                rs.moveLast();
                return QStringLiteral("%1 %2").arg(rs.recordCount()).arg(rs.currentRow());
            case 3:
                rs.refresh();
                rs.moveLast();
                return rs.field(u"roman").toString();
            case 4:
                rs.refresh();
                return QString::number(rs.recordCount());
            case 5:
                rs.refresh();
                rs.findFirst(Condition::pageEquals(230));
                return rs.field(u"roman").toString();
            case 6: {
                rs.refresh();
                int steps = 0;
                for (; !rs.eof(); rs.moveNext())
                    ++steps;
                return QString::number(steps);
            }
            default:
                rs.refresh();
                rs.findNext(Condition::noteContains(QStringLiteral("late note")));
                return rs.field(u"roman").toString();
            }
        };
        auto whole = Book::open(path);
        whole->readAll();
        const QString expected = run(*whole);
        auto fresh = Book::open(path);
        QVERIFY(fresh);
        QVERIFY(!fresh->isFullyRead());
        QVERIFY(fresh->rowsRead() < 100);
        QCOMPARE(run(*fresh), expected);
        // Two books could agree on a failure. This rules out an agreement on no current row or on
        // an empty field.
        QVERIFY(expected != QStringLiteral("-1") && !expected.isEmpty());
    }

    // A find while the book is still being read answers from the rows read when its hit is
    // among them, reads on only until its hit otherwise, and finds what a scan of the whole
    // book finds.
    void findsWhileTheBookIsRead_data()
    {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<int>("from"); // the row the chain of finds starts after
        QTest::newRow("hit among the first rows read") << "firstonly" << -1;
        QTest::newRow("first hit read, the second far ahead") << "farapart" << -1;
        QTest::newRow("hit far ahead in a long section") << "EARLYWORD" << -1;
        QTest::newRow("hit near the end") << "lastonly" << -1;
        QTest::newRow("no hit at all") << "zephyr" << -1;
        QTest::newRow("a chain of many hits") << "tenth" << -1;
        // The chain starts behind row 1500, far past the rows read at opening, so setting the
        // bookmark already has to read that far. Row 1500 holds the word itself but does not
        // count; the first expected hit is row 1503.
        QTest::newRow("a chain from beyond the rows read") << "member" << 1500;
        // Rows that end in "member" are followed by rows that begin with "Section". The needle
        // spans such a boundary and is in no single row, so the finds must report nothing.
        QTest::newRow("across a row's end")
            << (QStringLiteral("member") + QChar(0) + "section") << -1;
    }

    void findsWhileTheBookIsRead()
    {
        QFETCH(QString, needle);
        QFETCH(int, from);
        const std::vector<int> all = bruteForce(*m_large, needle);
        std::vector<int> expected;
        for (const int r : all)
            if (r > from)
                expected.push_back(r);
        auto book = Book::open(m_dir.filePath(QStringLiteral("large.mdb")));
        QVERIFY(!book->isFullyRead());
        const int readAtOpen = book->rowsRead();
        RecordSet rs(book.get());
        rs.refresh();
        if (from >= 0)
            QVERIFY(rs.setBookmark({from}));
        const Condition c = Condition::bodyContains(needle);
        // Past the first thirty hits the chain has shown what it can.
        for (std::size_t i = 0; i < std::min<std::size_t>(expected.size(), 30); ++i) {
            if (i == 0 && from < 0)
                rs.findFirst(c);
            else
                rs.findNext(c);
            QVERIFY(!rs.noMatch());
            QCOMPARE(rs.currentRow(), expected[i]);
            // No reading for a hit among the rows read, and otherwise not much beyond the hit.
            if (expected[i] < readAtOpen)
                QCOMPARE(book->rowsRead(), readAtOpen);
            else if (from < 0)
                QVERIFY(book->rowsRead() <= 2 * (expected[i] + 1) + 1024);
        }
        // Only a chain followed to its last hit can be asked for one more. That find must report
        // no match and leave the current row alone; with no hits at all and no bookmark it has to
        // be findFirst, as no find has run yet.
        if (expected.size() <= 30) {
            const int before = rs.currentRow();
            if (expected.empty() && from < 0)
                rs.findFirst(c);
            else
                rs.findNext(c);
            QVERIFY(rs.noMatch());
            QCOMPARE(rs.currentRow(), before);
        }
        // Backward the last hit is the scan's, however far the reading had got.
        auto fresh = Book::open(m_dir.filePath(QStringLiteral("large.mdb")));
        RecordSet back(fresh.get());
        back.refresh();
        back.findLast(c);
        QCOMPARE(back.noMatch(), all.empty());
        // A failed findLast stays on the record that refresh made current, which is row 0.
        QCOMPARE(back.currentRow(), all.empty() ? 0 : all.back());
    }

    // A find far ahead of the reading has the rows read on other threads: the rows it puts in
    // place are those a reading from the start keeps, its hit the first, and it reads little
    // past it. While another program holds the file, it answers from the rows read.
    void findFarAheadReadsTheRowsAsTheyAre()
    {
        // The rows mix shapes on purpose: ASCII and accented bodies, some long ones, section
        // numbers with a letter, and large, missing and ordinary pages. Rows assembled on several
        // threads then have to agree with a plain reading in each kind of field.
        constexpr int n = 12000;
        Sections sections;
        for (int i = 0; i < n; ++i) {
            QString body = QStringLiteral("Row %1 Of The Book").arg(i);
            if (i % 7 == 0) // kept as stored: folding changes more than ASCII capitals
                body += QStringLiteral(", \u00C9l\u00E8ve, in a longer line of text");
            if (i % 500 == 3)
                body += QStringLiteral("\n\n") + QString(300, QLatin1Char('x'));
            // Row 9000 is plain ASCII, while row 11900 is a multiple of 7 and carries accented
            // letters. The two hits therefore lie in bodies of both kinds.
            if (i == 9000 || i == 11900)
                body += QStringLiteral(" Quillwort");
            const std::optional<qint64> page = i % 13 == 0   ? std::optional<qint64>(40000 + i)
                                               : i % 17 == 0 ? std::nullopt
                                                             : std::optional<qint64>(1 + i / 40);
            sections.push_back(
                section(i % 11 == 5 ? QStringLiteral("%1a").arg(i + 1) : QString::number(i + 1),
                        page, body));
        }
        const QString path = m_dir.filePath(QStringLiteral("ahead.mdb"));
        writeBook(path, sections);
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "UPDATE tblMain SET note = 'note ' || ID WHERE ID % 97 = 0",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        const Condition rare = Condition::bodyContains(QStringLiteral("QUILLWORT"));

        // Opened before the lock is taken, because opening reads from the file itself. The
        // exclusive transaction then keeps this book from reading further.
        auto locked = Book::open(path);
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        // The word is not among the rows read so far, so the find returns -1 instead of failing or
        // waiting for the lock. That answer must not be remembered: once the transaction is over,
        // the same call gives row 9000.
        QCOMPARE(locked->find(rare, 0, std::numeric_limits<int>::max(), true, {}), -1);
        QCOMPARE(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        QCOMPARE(locked->find(rare, 0, std::numeric_limits<int>::max(), true, {}), 9000);

        auto ahead = Book::open(path);
        QVERIFY(!ahead->isFullyRead());
        RecordSet rs(ahead.get());
        rs.refresh();
        rs.findFirst(rare);
        QCOMPARE(rs.currentRow(), 9000);
        // The second hit must still be unread here, so the first find cannot have read the book to
        // its end.
        QVERIFY2(ahead->rowsRead() < 11900, qPrintable(QString::number(ahead->rowsRead())));
        rs.findNext(rare);
        QCOMPARE(rs.currentRow(), 11900);
        rs.findNext(rare);
        QVERIFY(rs.noMatch());
        // Only a look at the last row can establish that there is no further match, so the failing
        // find leaves the book fully read.
        QVERIFY(ahead->isFullyRead());

        auto whole = Book::open(path);
        whole->readAll();
        QCOMPARE(ahead->rowCount(), n);
        QCOMPARE(whole->rowCount(), n);
        QCOMPARE(ahead->longestRoman(), whole->longestRoman());
        // Compares the rows put in place by the far-ahead reading with those of a book read from
        // start to end. The raw UTF-8 body is compared too, which shows differences that decoding
        // could hide.
        for (int r = 0; r < n; ++r) {
            const BookRecord a = ahead->record(r);
            const BookRecord b = whole->record(r);
            QCOMPARE(a.id, b.id);
            QCOMPARE(a.rowid, b.rowid);
            QCOMPARE(a.roman, b.roman);
            QCOMPARE(a.page, b.page);
            QCOMPARE(a.bodyUtf8, b.bodyUtf8);
            QCOMPARE(a.note, b.note);
            QCOMPARE(a.noteIsNull, b.noteIsNull);
        }
        // The notes were set where the ID is a multiple of 97. IDs start at 1 and rows at 0, so ID
        // 97 is row 96.
        QCOMPARE(ahead->record(96).note, QStringLiteral("note 97"));
        QCOMPARE(ahead->record(9000).body(), sections[9000].body);
    }

    // Each column is held in the least room that holds the book as it usually is (rowids
    // 1, 2, 3, ..., the ID the rowid, the number the ID in decimal, a small page, a text that
    // folds only in its ASCII capitals); a book that leaves that shape anywhere, before or
    // after the first rows read, gives back every field as stored.
    void fieldsComeBackWhateverTheirShape()
    {
        const QString path = m_dir.filePath(QStringLiteral("shapes.mdb"));
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        // No declared types: every value stays as it was stored.
        QCOMPARE(sqlite3_exec(db, "CREATE TABLE tblMain (ID, body, note, roman, page)", nullptr,
                              nullptr, nullptr),
                 SQLITE_OK);
        // The values are inserted by the last arg call, so a percent sign inside them cannot be
        // taken for a placeholder.
        auto insert = [db](int i, const QString& values) {
            const QString sql =
                QStringLiteral("INSERT INTO tblMain (rowid, ID, body, note, roman, page) "
                               "VALUES (%1, %2)")
                    .arg(i)
                    .arg(values);
            QCOMPARE(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr),
                     SQLITE_OK);
        };
        // These are SQL literals, quotes included, handed out by rowid modulo 5. Rowid 3, which is
        // row 2, is the first to get the Kelvin sign, and rowids divisible by 5 get the plain
        // ASCII text.
        const QStringList bodies = {
            QStringLiteral("'Plain ASCII, Capitals And all.'"),
            QStringLiteral("'an em \u2014 dash and \u00e9 in lower case'"),
            QStringLiteral("'\u00c9 in capitals'"),
            QStringLiteral("'\u212Aelvin sign folds shorter'"),
            QStringLiteral("NULL"),
        };
        for (int i = 1; i <= 300; ++i) {
            if (i == 100)
                continue; // a gap in the rowids
            // From rowid 170 the ID runs 5,000 ahead of the rowid, so the ID can no longer be
            // derived from it. The gap at 100 has already made the rowid differ from the row
            // number plus one.
            const QString id = i >= 170 ? QString::number(5000 + i) : QString::number(i);
            // One number with a letter breaks the rule that the number is the ID in decimal. Both
            // "150a" and "5170" have four characters, which is the longest length expected below.
            const QString roman = i == 150 ? QStringLiteral("'150a'")
                                           : QStringLiteral("'%1'").arg(i >= 170 ? 5000 + i : i);
            // 40000 is above the signed 16-bit range and -32768 is its lowest value, while the
            // ordinary pages run only from 1 to 31. A null page has to stay distinct from any of
            // these numbers.
            const QString page = i == 50   ? QStringLiteral("40000")
                                 : i == 60 ? QStringLiteral("NULL")
                                 : i == 61 ? QStringLiteral("-32768")
                                           : QString::number(1 + i / 10);
            const QString note =
                i % 37 == 0 ? QStringLiteral("'note %1'").arg(i) : QStringLiteral("NULL");
            insert(i, QStringLiteral("%1, %2, %3, %4, %5")
                          .arg(id, bodies[i % bodies.size()], note, roman, page));
        }
        sqlite3_close(db);
        // The first pass reads the book to its end explicitly; the second lets the calls below do
        // the reading. The fields must be the same either way.
        for (const bool whole : {true, false}) {
            auto book = Book::open(path);
            QVERIFY(book);
            if (whole)
                book->readAll();
            QCOMPARE(book->rowCount(), 299);
            QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
            sqlite3_stmt* st = nullptr;
            // Reads the table directly through SQLite as the reference. The book's rows are
            // matched to it by position, so both have to deliver them in the same order.
            QCOMPARE(sqlite3_prepare_v2(db,
                                        "SELECT rowid, ID, body, note, roman, page FROM tblMain",
                                        -1, &st, nullptr),
                     SQLITE_OK);
            int row = 0;
            // For a NULL column SQLite returns a null pointer, which becomes a null QString. That
            // compares equal to an empty one, so a NULL body is expected to read as empty text.
            auto text = [st](int col) {
                return QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(st, col)));
            };
            for (; sqlite3_step(st) == SQLITE_ROW; ++row) {
                QCOMPARE(book->rowid(row), sqlite3_column_int64(st, 0));
                QCOMPARE(book->id(row), sqlite3_column_int64(st, 1));
                QCOMPARE(book->body(row), text(2));
                // The column's type is asked before its text is fetched, since SQLite leaves the
                // type undefined after a conversion.
                QCOMPARE(book->noteIsNull(row), sqlite3_column_type(st, 3) == SQLITE_NULL);
                QCOMPARE(book->note(row), text(3));
                QCOMPARE(book->roman(row), text(4));
                const std::optional<qint64> page = book->page(row);
                QCOMPARE(page.has_value(), sqlite3_column_type(st, 5) != SQLITE_NULL);
                if (page)
                    QCOMPARE(*page, sqlite3_column_int64(st, 5));
            }
            sqlite3_finalize(st);
            sqlite3_close(db);
            QCOMPARE(row, 299);
            QCOMPARE(book->longestRoman(), 4);
            RecordSet rs(book.get());
            rs.refresh();
            rs.findFirst(Condition::pageEquals(40000));
            QCOMPARE(rs.field(u"roman").toString(), QStringLiteral("50"));
            rs.findFirst(Condition::idEquals(5170));
            QCOMPARE(rs.field(u"roman").toString(), QStringLiteral("5170"));
            // The needle's ordinary K must find a text that begins with the Kelvin sign, as both
            // fold to k.
            rs.findFirst(Condition::bodyContains(QStringLiteral("KELVIN")));
            QCOMPARE(rs.currentRow(), 2); // rowid 3
        }
    }

    // The event loop reads the rest in slices, and the rows come out as one read gives them.
    void readsOnFromTheEventLoop()
    {
        auto book = Book::open(m_dir.filePath(QStringLiteral("large.mdb")));
        QVERIFY(!book->isFullyRead());
        int reported = book->rowsRead();
        // The handler gets the first and last row of a slice, both inclusive, so the next slice
        // must begin at last + 1. A failed comparison in here leaves only the lambda, but it still
        // marks the test as failed.
        book->setRowsReadHandler([&](int first, int last) {
            QCOMPARE(first, reported); // in order, none twice, none left out
            reported = last + 1;
        });
        // QTRY_VERIFY processes events while it waits. That drives the reading, as nothing in this
        // test asks for a row before the book is complete.
        QTRY_VERIFY(book->isFullyRead());
        QCOMPARE(reported, m_large->rowCount());
        QCOMPARE(book->rowCount(), m_large->rowCount());
        for (int r = 0; r < book->rowCount(); r += 97) {
            QCOMPARE(book->body(r), m_large->body(r));
            QCOMPARE(book->roman(r), m_large->roman(r));
            QCOMPARE(book->page(r), m_large->page(r));
        }
    }

    // Another program holding the file locked stops the reading on for a moment, without
    // waiting inside the event loop and without losing the rest of the book.
    void readingOnWaitsOutALock()
    {
        const QString path = m_dir.filePath(QStringLiteral("large.mdb"));
        auto book = Book::open(path);
        const int first = book->rowsRead();
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        QElapsedTimer t;
        t.start();
        // Returning true means that rows remain. With the file locked the call must come back
        // quickly, having read nothing, and must not treat the failure as the end of the book.
        QVERIFY(book->readFor(4)); // more to read
        QVERIFY(t.elapsed() < 500);
        QCOMPARE(book->rowsRead(), first);
        QCOMPARE(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        // The lock is gone by now. Asking for the count has the rest read, so the interrupted
        // reading resumes where it stopped.
        QCOMPARE(book->rowCount(), m_large->rowCount());
    }

    // A body of ASCII is held as its folded copy and its capitals, any other as stored:
    // either way it comes back byte for byte.
    void bodiesComeBackAsStored()
    {
        Sections sections = engineBook();
        sections.push_back(section("11", 9, "MiXeD CaSe ZZ aa @[`{ with a \t tab"));
        sections.push_back(section("12", 9, QString()));
        // ASCII capitals stand between letters whose folding changes their length in bytes.
        // Restoring the capitals by position in a folded copy would go wrong here.
        sections.push_back(section("13", 9, QStringLiteral("A\u00C9B\u0130C\u212AD")));
        // Capitals far apart, at both ends; then rows kept as folded and as stored by turns,
        // past more than one block of rows.
        sections.push_back(section("14", 9,
                                   QStringLiteral("A") + QString(200, QLatin1Char('b')) +
                                       QStringLiteral("C") + QString(20000, QLatin1Char('d')) +
                                       QStringLiteral("EF")));
        // Two rows out of three are pure ASCII and the third has accented letters, so both ways of
        // holding a body alternate. The book has 154 rows in total.
        for (int i = 0; i < 140; ++i)
            sections.push_back(section(
                QString::number(15 + i), 9,
                i % 3 ? QStringLiteral("Row %1 Of Many").arg(i)
                      : QStringLiteral("Kept as it is: \u00C9l\u00E8ve %1, and more text after it")
                            .arg(i)));
        const QString path = m_dir.filePath(QStringLiteral("bodies.mdb"));
        writeBook(path, sections);
        auto book = Book::open(path);
        QCOMPARE(book->rowCount(), int(sections.size()));
        for (int r = 0; r < book->rowCount(); ++r)
            QCOMPARE(book->body(r), sections[std::size_t(r)].body);
        // The same check on the shared large book, against a freshly generated copy. A step of 7
        // passes over ordinary rows as well as some of the long ones.
        const Sections large = largeBook();
        for (int r = 0; r < m_large->rowCount(); r += 7)
            QCOMPARE(m_large->body(r), large[std::size_t(r)].body);
    }

    // The section list grows as the book is read, and is the whole book by the time a key
    // or a click reaches the control it is shown in.
    void sectionListFollowsTheBook()
    {
        auto book = Book::open(m_dir.filePath(QStringLiteral("large.mdb")));
        // A bare QObject stands in for the view, as this program runs without a GUI. It is
        // declared before the list and so outlives it.
        QObject control;
        SectionListModel list(book.get(), nullptr);
        list.completeBeforeInput(&control);
        QCOMPARE(list.rowCount(), book->rowsRead());
        QVERIFY(list.rowCount() < 2400);
        QCOMPARE(list.data(list.index(0), Qt::DisplayRole).toString(), QStringLiteral("1"));
        QEvent key(QEvent::KeyPress);
        // sendEvent delivers the event before it returns, so the list must be complete on the very
        // next line without the event loop having run.
        QCoreApplication::sendEvent(&control, &key);
        QCOMPARE(list.rowCount(), 2400);
        QCOMPARE(list.data(list.index(2399), Qt::DisplayRole).toString(), QStringLiteral("2400"));
    }

    // A page field of any stored type: a whole number in range is a page, anything else is
    // no page (and never undefined behaviour on the way).
    void storedPageOfAnyType_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QVariant>("page");
        QTest::newRow("integer") << "12" << QVariant(qint64(12));
        QTest::newRow("whole real") << "3.0" << QVariant(qint64(3));
        QTest::newRow("fraction") << "3.5" << QVariant();
        QTest::newRow("1e300") << "1e300" << QVariant();
        QTest::newRow("-1e300") << "-1e300" << QVariant();
        QTest::newRow("infinity") << "9e999" << QVariant();
        QTest::newRow("text with blanks") << "' 7 '" << QVariant(qint64(7));
        QTest::newRow("text not a number") << "'vii'" << QVariant();
        QTest::newRow("blob") << "x'0102'" << QVariant();
        QTest::newRow("null") << "NULL" << QVariant();
        QTest::newRow("largest integer")
            << "9223372036854775807" << QVariant(Q_INT64_C(9223372036854775807));
    }

    void storedPageOfAnyType()
    {
        QFETCH(QString, stored);
        QFETCH(QVariant, page);
        const QString path =
            m_dir.filePath(QStringLiteral("stored-%1.mdb").arg(QTest::currentDataTag()));
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        // No declared types: every value stays as it was stored.
        const QString sql = QStringLiteral("CREATE TABLE tblMain (ID, body, note, roman, page); "
                                           "INSERT INTO tblMain VALUES (1, 'text', NULL, '1', %1)")
                                .arg(stored);
        QCOMPARE(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        auto book = Book::open(path);
        QVERIFY(book);
        RecordSet rs(book.get());
        rs.refresh();
        QCOMPARE(rs.field(u"page"), page);
        // Where there is no page the search is for page 0 and must fail: a fraction, a blob or a
        // NULL must not pass for a page numbered 0.
        rs.findFirst(Condition::pageEquals(page.isNull() ? 0 : page.toLongLong()));
        QCOMPARE(rs.noMatch(), page.isNull());
    }

    // The byte search under the finds, against a naive scan: hits on either side of its
    // sixteen-byte steps, bytes above 0x7F and NULs, and needles that nearly match everywhere
    // (where it must hand over to its linear searcher and still give the first hit).
    void byteSearchAgreesWithANaiveScan_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("needle");
        const QByteArray words = QByteArray("grace and patience, ").repeated(40);
        QTest::newRow("empty needle") << QByteArray("abc") << QByteArray();
        QTest::newRow("needle longer than the text") << QByteArray("ab") << QByteArray("abc");
        QTest::newRow("one byte") << words << QByteArray("z");
        QTest::newRow("at the very end") << words + "zeal" << QByteArray("zeal");
        // The needle starts at offset 15, the last byte of the first sixteen, and ends in the next
        // step.
        QTest::newRow("last byte of a step") << QByteArray(15, 'x') + "ab" << QByteArray("ab");
        QTest::newRow("first and last match, middle not")
            << QByteArray("graze grace") << QByteArray("grace");
        QTest::newRow("bytes above 0x7F")
            << words + "caf\xc3\xa9 \xe2\x80\x99" << QByteArray("\xc3\xa9 \xe2");
        // The lengths are given explicitly because the arrays would otherwise end at the NUL.
        QTest::newRow("across a NUL") << QByteArray("abc\0def", 7) << QByteArray("c\0d", 3);
        QTest::newRow("not there") << words << QByteArray("zephyr");
        // At nearly every start, forty bytes match before the last one fails. The only hit is at
        // 300000 - 40 = 299960, the last possible start.
        QTest::newRow("nearly everywhere, found at the end")
            << QByteArray(300000, 'a') + "b" << QByteArray(40, 'a') + "b";
        QTest::newRow("nearly everywhere, not there")
            << QByteArray(300000, 'a') << QByteArray(40, 'a') + "b";
    }

    void byteSearchAgreesWithANaiveScan()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, needle);
        // Every suffix start in the first step, so each alignment is met.
        for (qsizetype from = 0; from < std::min<qsizetype>(17, text.size() + 1); ++from) {
            const QByteArray rest = text.mid(from);
            const qsizetype naive = rest.indexOf(needle);
            const char* hit = findBytes(rest.data(), std::size_t(rest.size()), needle.constData(),
                                        std::size_t(needle.size()));
            QCOMPARE(hit ? hit - rest.data() : qsizetype(-1), naive);
        }
        if (needle.size() == 1) {
            const char* last = findLastByte(text.constData(), needle[0], std::size_t(text.size()));
            QCOMPARE(last ? last - text.constData() : qsizetype(-1), text.lastIndexOf(needle[0]));
        }
    }

    void lastByteOnEitherSideOfASixteenByteStep_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("at"); // -1 = not there
        for (const int length : {0, 1, 15, 16, 17, 33})
            for (const int at : {-1, 0, length / 2, length - 1})
                if (at < length)
                    QTest::addRow("length %d, at %d", length, at) << length << at;
    }

    void lastByteOnEitherSideOfASixteenByteStep()
    {
        QFETCH(int, length);
        QFETCH(int, at);
        QByteArray text(length, 'x');
        if (at >= 0) {
            text[at] = '\xe9';
            // With a second match at the front, a search that returned the first hit would be
            // caught.
            if (at > 0)
                text[0] = '\xe9'; // an earlier one must not win
        }
        const char* last = findLastByte(text.constData(), '\xe9', std::size_t(text.size()));
        QCOMPARE(last ? int(last - text.constData()) : -1, at);
    }

    // SQLite creates a missing file when opened with its default flags. A mistyped path must give
    // an error of kind Missing and leave no empty database behind.
    void missingFileIsNotCreated()
    {
        const QString path = m_dir.filePath(QStringLiteral("absent.mdb"));
        BookOpenError error;
        QVERIFY(!Book::open(path, &error));
        QCOMPARE(error.kind, BookOpenError::Kind::Missing);
        QVERIFY(!QFile::exists(path));
    }

    // A folder name beyond ASCII (a profile such as "C:\\Users\\José") must reach SQLite intact,
    // notes and all.
    void opensInAFolderWithANonAsciiName()
    {
        // Mixes an accented Latin letter, Polish letters and a Chinese character, which no
        // single-byte code page can hold together. A path converted to such an encoding on the way
        // would lose at least one of them.
        const QString folder =
            m_dir.filePath(QStringLiteral("Jos\u00e9 \u0141\u00f3d\u017a \u4e66"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/vornik.mdb");
        writeBook(path, engineBook());
        std::unique_ptr<Book> book = Book::open(path);
        QVERIFY(book);
        QCOMPARE(book->rowCount(), 10);
        QVERIFY(book->writeNote(0, QStringLiteral("kept"), nullptr));
        // Closes the first connection before the file is opened again, so the note read below must
        // come from the disk and not from the book that wrote it.
        book.reset();
        book = Book::open(path);
        QVERIFY(book);
        QCOMPARE(book->note(0), QStringLiteral("kept"));
    }
};

// Sets up a QCoreApplication without a GUI, which is enough for the event loop the reading in
// slices depends on. The include after it brings in the meta-object code, needed because the class
// with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestEngine)
#include "test_engine.moc"
