// All Notes: the list of every note with its filter, the notes file written and read back byte
// for byte into a fresh copy of the book, every answer to a conflict, and damaged or foreign
// files refused with nothing changed.

#include "fakeplatform.h"
#include "forms/frmAllNotes.h"
#include "forms/frmMain.h"
#include "mainwindow.h"
#include "notes/notesfile.h"
#include "reader/book.h"
#include "widgets/controls.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace tessavel;
using namespace tessavel::test;

namespace {

Sections notesBook()
{
    Sections out;
    for (int i = 1; i <= 12; ++i)
        out.push_back(section(QString::number(i), i * 2,
                              QStringLiteral("Section %1 opens with words on prayer and on "
                                             "the quiet of the morning, and goes on.")
                                  .arg(i)));
    return out;
}

// Notes that a careless file format would break: its own markers, every kind of line break,
// blanks at the ends, letters beyond ASCII.
const std::vector<std::pair<int, QString>>& awkwardNotes()
{
    static const std::vector<std::pair<int, QString>> notes{
        {0, QStringLiteral("A plain note.")},
        {2, QStringLiteral("Two lines\r\nwith CR LF, and a third\r\n")},
        {3, QStringLiteral("| looks like a note line\nSection: 7\nEnd of notes: 3\n\n")},
        {5, QStringLiteral("  blanks at both ends  ")},
        {6, QStringLiteral("lone\rCR and lone\nLF")},
        {8, QStringLiteral("Ünïcödé — “quotes” and 祈り")},
        {11, QStringLiteral("\r\n\r\nstarts with empty lines")},
    };
    return notes;
}

void writeNotes(Book& book, const std::vector<std::pair<int, QString>>& notes)
{
    for (const auto& [row, note] : notes)
        QVERIFY(book.writeNote(row, note));
}

// Every note of a book file as it is stored, null included.
QStringList storedNotes(const QString& path)
{
    auto book = Book::open(path);
    QStringList out;
    for (int r = 0; r < book->rowCount(); ++r)
        out << (book->noteIsNull(r) ? QStringLiteral("<null>") : book->note(r));
    return out;
}

// Each entry as one text, every field shown, to compare lists of them.
QStringList entryTexts(const std::vector<NoteEntry>& notes)
{
    QStringList out;
    for (const NoteEntry& n : notes)
        out << QStringList{n.section, n.page, n.begins, n.note}.join(QLatin1Char('|'));
    return out;
}

} // namespace

class TestAllNotes final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_cwd;

private Q_SLOTS:
    void initTestCase() { QVERIFY(QDir::setCurrent(m_cwd.path())); }

    void fileTextRoundTrip()
    {
        std::vector<NoteEntry> notes;
        for (const auto& [row, note] : awkwardNotes())
            notes.push_back({row, QString::number(row + 1), QString::number(row * 3),
                             QStringLiteral("The first words..."), note});
        notes.push_back({-1, QStringLiteral("iv, b"), QString(), QString(), QStringLiteral("x")});
        const QByteArray text = notesFileText(notes);
        const NotesFile back = parseNotesFile(text);
        QVERIFY2(back.ok(), qPrintable(back.error));
        QVERIFY(back.notes == notes);
        // a person reads it: the note's lines stand after their mark, section by section
        QVERIFY(text.startsWith("Tessavel notes file, version 1\n\nSection: 1\nPage: 0\n"
                                "Begins: The first words...\n| A plain note.\n"));
        QVERIFY(text.endsWith("\nEnd of notes: 8\n"));
        // a byte order mark and a page line without its blank are read all the same
        QByteArray edited = "\xEF\xBB\xBF" + text;
        edited.replace("Page: \n", "Page:\n");
        QVERIFY(parseNotesFile(edited).notes == notes);
    }

    // A file saved again on Windows: its lines end in CR LF. Each line then loses one CR before
    // its LF, so a note's own CR LF, written as a CR at the end of its line, comes back.
    void lineEndsOfAnEditedFile_data()
    {
        std::vector<NoteEntry> notes;
        for (const auto& [row, note] : awkwardNotes())
            notes.push_back({row, QString::number(row + 1), QString::number(row * 3),
                             QStringLiteral("The first words..."), note});
        const QByteArray lf = notesFileText(notes);
        QByteArray crlf = lf;
        crlf.replace("\n", "\r\n");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("LF, as written") << lf << entryTexts(notes);
        QTest::newRow("CR LF throughout") << crlf << entryTexts(notes);
        QTest::newRow("CR LF and a byte order mark") << "\xEF\xBB\xBF" + crlf << entryTexts(notes);
        QTest::newRow("CR LF, no line break at the end") << crlf.chopped(2) << entryTexts(notes);
        // an editor that left the CR LF breaks of the notes as they were: those are line ends
        QByteArray kept = lf;
        kept.replace("\r\n", "\n").replace("\n", "\r\n");
        std::vector<NoteEntry> plain = notes;
        for (NoteEntry& n : plain)
            n.note.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QTest::newRow("CR LF, the notes' own breaks kept") << kept << entryTexts(plain);
    }

    void lineEndsOfAnEditedFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, expected);
        const NotesFile file = parseNotesFile(bytes);
        QVERIFY2(file.ok(), qPrintable(file.error));
        QCOMPARE(entryTexts(file.notes), expected);
    }

    // Through the window: the file saved with CR LF is imported, not refused.
    void importACrLfFile()
    {
        MainWindowFixture fixture(notesBook());
        auto& [platform, state, w] = fixture;
        const QString path = m_cwd.filePath(QStringLiteral("windows-notes.txt"));
        {
            QByteArray text = notesFileText(
                {{-1, "3", "6", "", "first\r\nline two"}, {-1, "5", "10", "", "second"}});
            text.replace("\n", "\r\n");
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        platform.openFileNames.push_back(path);
        w->importNotes();
        QCOMPARE(platform.lastMessage(), QStringLiteral("2 notes were written into the book."));
        const QStringList notes = storedNotes(fixture.bookPath());
        QCOMPARE(notes[2], QStringLiteral("first\r\nline two"));
        QCOMPARE(notes[4], QStringLiteral("second"));
    }

    // Export, then import into a fresh copy of the book: every note the same, byte for byte.
    void exportThenImportIntoAFreshBook()
    {
        const QString exported = m_cwd.filePath(QStringLiteral("my-notes.txt"));
        QStringList before;
        {
            MainWindowFixture fixture(notesBook());
            auto& [platform, state, w] = fixture;
            writeNotes(*w->book(), awkwardNotes());
            QVERIFY(w->book()->writeNote(9, QStringLiteral("  \r\n "))); // blank: not a note
            w->mnuAllNotes->trigger();
            QPointer<frmAllNotes> list = w->allNotesWindow();
            QVERIFY(list);
            QCOMPARE(list->shownCount(), int(awkwardNotes().size()));
            platform.saveFileNames.push_back(exported);
            QTest::mouseClick(list->cmdExport, Qt::LeftButton);
            QVERIFY(platform.messages.isEmpty()); // the dialog waits until the click is over
            QTRY_COMPARE(platform.messages.size(), 1);
            QCOMPARE(platform.lastMessage(),
                     QStringLiteral("7 notes were saved in %1.").arg(exported));
            QCOMPARE(platform.saveRequests.last().title, QStringLiteral("Export Notes"));
            before = storedNotes(fixture.bookPath());
        }
        MainWindowFixture fresh(notesBook());
        auto& [platform, state, w] = fresh;
        w->mnuAllNotes->trigger();
        QPointer<frmAllNotes> list = w->allNotesWindow();
        QCOMPARE(list->shownCount(), 0);
        platform.openFileNames.push_back(exported);
        QTest::mouseClick(list->cmdImport, Qt::LeftButton);
        QTRY_COMPARE(platform.messages.size(), 1);
        QCOMPARE(platform.lastMessage(), QStringLiteral("7 notes were written into the book."));
        QVERIFY(platform.choiceQuestions.isEmpty()); // nothing to ask: the book had no notes
        QStringList after = storedNotes(fresh.bookPath());
        before[9] = QStringLiteral("<null>"); // the blank stayed behind, as it is no note
        QCOMPARE(after, before);
        QCOMPARE(list->shownCount(), int(awkwardNotes().size()));
        // the note box shows the imported note of the section shown
        QCOMPARE(w->txtNote->text(), QStringLiteral("A plain note."));
        // importing the same file again changes nothing and asks nothing
        platform.openFileNames.push_back(exported);
        w->importNotes();
        QCOMPARE(platform.lastMessage(),
                 QStringLiteral("0 notes were written into the book.\r\n\r\n7 were in the book "
                                "already."));
        QCOMPARE(storedNotes(fresh.bookPath()), after);
    }

    void everyConflictChoice_data()
    {
        QTest::addColumn<int>("answer"); // -1: the box closed with Esc
        QTest::addColumn<QString>("section3");
        QTest::addColumn<QString>("section5");
        QTest::newRow("keep mine") << 0 << "mine"
                                   << "new from file";
        QTest::newRow("take the file's") << 1 << "theirs"
                                         << "new from file";
        QTest::newRow("keep both, joined") << 2 << "mine\r\n\r\ntheirs"
                                           << "new from file";
        QTest::newRow("Esc: cancelled, nothing written") << -1 << "mine"
                                                         << "<null>";
    }

    void everyConflictChoice()
    {
        QFETCH(int, answer);
        QFETCH(QString, section3);
        QFETCH(QString, section5);
        MainWindowFixture fixture(notesBook());
        auto& [platform, state, w] = fixture;
        QVERIFY(w->book()->writeNote(2, QStringLiteral("mine")));
        QVERIFY(w->book()->writeNote(3, QStringLiteral("the same")));
        const QString path = m_cwd.filePath(QStringLiteral("conflict.txt"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(notesFileText({{-1, "3", "6", "", "theirs"},
                                   {-1, "4", "8", "", "the same"},
                                   {-1, "5", "10", "", "new from file"},
                                   {-1, "99", "", "", "a section this book lacks"}}));
        }
        platform.openFileNames.push_back(path);
        const QStringList buttons{QStringLiteral("Keep &Mine"), QStringLiteral("Take the &File's"),
                                  QStringLiteral("Keep &Both"), QStringLiteral("Cancel")};
        platform.choicesMade.push_back(answer < 0 ? buttons.last() : buttons[answer]);
        w->importNotes();
        QCOMPARE(platform.choiceQuestions.size(), 1); // only where both differ
        QVERIFY(platform.choiceQuestions[0].startsWith(
            QStringLiteral("Section 3 has a note in the book and another one in the file.")));
        QVERIFY(platform.choiceQuestions[0].contains(QStringLiteral("mine")));
        QVERIFY(platform.choiceQuestions[0].contains(QStringLiteral("theirs")));
        QCOMPARE(platform.choiceButtons, buttons);
        const QStringList notes = storedNotes(fixture.bookPath());
        QCOMPARE(notes[2], section3);
        QCOMPARE(notes[3], QStringLiteral("the same"));
        QCOMPARE(notes[4], section5);
        if (answer < 0) {
            QCOMPARE(platform.lastMessage(),
                     QStringLiteral("The import was cancelled: no note was changed."));
        } else {
            // the section the book lacks is named: its note is not dropped without a word
            QVERIFY(platform.lastMessage().contains(
                QStringLiteral("These sections are not in this book, so their notes were not "
                               "imported (they are still in the file): 99.")));
        }
    }

    void damagedOrForeignFileRefused_data()
    {
        const QByteArray good =
            notesFileText({{-1, "3", "6", "", "first"}, {-1, "5", "10", "", "second"}});
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("why");
        QTest::newRow("empty file") << QByteArray() << "Its first line is not";
        QTest::newRow("an exported page")
            << QByteArray("Tessavel - Section: 1  p.1\r\n\r\nSection 1 opens...") << "first line";
        QTest::newRow("not UTF-8")
            << QByteArray("Tessavel notes file, version 1\n\xff\xfe\n") << "It is not UTF-8 text.";
        QTest::newRow("cut short") << good.left(good.size() - 20) << "cut short";
        QTest::newRow("count does not match")
            << QByteArray(good).replace("End of notes: 2", "End of notes: 3") << "cut short";
        QTest::newRow("a stray line") << QByteArray(good).replace("| second", "| second\nsecond")
                                      << "Line 12: this is not a line";
        QTest::newRow("a section twice")
            << QByteArray(good).replace("Section: 5", "Section: 3") << "section 3 comes twice";
        QTest::newRow("a note without lines")
            << QByteArray(good).replace("| first\n", "") << "has no lines";
        QTest::newRow("text after the end") << good + "more\n"
                                            << "text after the end";
    }

    void damagedOrForeignFileRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, why);
        MainWindowFixture fixture(notesBook());
        auto& [platform, state, w] = fixture;
        QVERIFY(w->book()->writeNote(2, QStringLiteral("mine")));
        const QStringList before = storedNotes(fixture.bookPath());
        const QString path = m_cwd.filePath(QStringLiteral("damaged.txt"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        platform.openFileNames.push_back(path);
        w->importNotes();
        QCOMPARE(platform.messages.size(), 1);
        QVERIFY2(platform.lastMessage().startsWith(
                     path + QStringLiteral(" is not a notes file that this program can read, so "
                                           "no note was changed.")),
                 qPrintable(platform.lastMessage()));
        QVERIFY2(platform.lastMessage().contains(why), qPrintable(platform.lastMessage()));
        QCOMPARE(platform.messages.last().icon, MsgIcon::Exclamation);
        QVERIFY(platform.choiceQuestions.isEmpty());
        QCOMPARE(storedNotes(fixture.bookPath()), before);
    }

    // The filter looks through the whole of each note, though the list shows its first line.
    void filterLooksThroughTheWholeNote_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("sections");
        QTest::newRow("a first line") << "MORNING" << QStringList{"8", "11"};
        QTest::newRow("a later line only") << "Second LINE" << QStringList{"8"};
        QTest::newRow("first line of one, later line of another")
            << "evening" << QStringList{"2", "11"};
        QTest::newRow("a section") << "11" << QStringList{"11"};
        QTest::newRow("a page") << "16" << QStringList{"8"};
        QTest::newRow("in no note") << "lantern" << QStringList{};
    }

    void filterLooksThroughTheWholeNote()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, sections);
        MainWindowFixture fixture(notesBook());
        auto& [platform, state, w] = fixture;
        writeNotes(*w->book(), {{7, QStringLiteral("On the morning\r\nsecond line")},
                                {1, QStringLiteral("  Prayer of the evening")},
                                {10, QStringLiteral("quiet morning\nand the EVENING bell")}});
        w->mnuAllNotes->trigger();
        QPointer<frmAllNotes> list = w->allNotesWindow();
        QVERIFY(list);
        list->txtFilter->setText(filter);
        QAbstractItemModel* m = list->tvwNotes->model();
        QStringList shown;
        for (int r = 0; r < list->shownCount(); ++r)
            shown << m->index(r, 0).data().toString();
        QCOMPARE(shown, sections);
        if (!sections.isEmpty()) // the note's first line is what the list still shows
            QVERIFY(!m->index(0, 2).data().toString().contains(QLatin1Char('\n')));
    }

    // The list: book order, the first line of each note, the filter, and Enter goes there.
    void listFilterAndGoThere()
    {
        MainWindowFixture fixture(notesBook());
        auto& [platform, state, w] = fixture;
        writeNotes(*w->book(), {{7, QStringLiteral("On the morning\r\nsecond line")},
                                {1, QStringLiteral("  Prayer of the evening")},
                                {10, QStringLiteral("quiet morning")}});
        w->mnuAllNotes->trigger();
        QPointer<frmAllNotes> list = w->allNotesWindow();
        QVERIFY(list);
        QCOMPARE(list->windowTitle(), QStringLiteral("All Notes"));
        QAbstractItemModel* m = list->tvwNotes->model();
        auto line = [m](int r) {
            return QStringList{m->index(r, 0).data().toString(), m->index(r, 1).data().toString(),
                               m->index(r, 2).data().toString()}
                .join(QLatin1Char('|'));
        };
        QCOMPARE(list->shownCount(), 3);
        QCOMPARE(line(0), QStringLiteral("2|4|Prayer of the evening"));
        QCOMPARE(line(1), QStringLiteral("8|16|On the morning"));
        QCOMPARE(line(2), QStringLiteral("11|22|quiet morning"));
        QCOMPARE(list->lblCount->text(), QStringLiteral("3 notes"));
        list->txtFilter->setText(QStringLiteral("MORNING"));
        QCOMPARE(list->shownCount(), 2);
        QCOMPARE(list->lblCount->text(), QStringLiteral("2 of 3 notes"));
        list->tvwNotes->setFocus();
        list->tvwNotes->setCurrentIndex(m->index(1, 0));
        QTest::keyClick(list->tvwNotes, Qt::Key_Return);
        QCOMPARE(roman(*w), QStringLiteral("11"));
        QCOMPARE(w->txtNote->text(), QStringLiteral("quiet morning"));
        QVERIFY(list); // Enter is not the Close button
        // a note typed in the main window is listed when the list is opened again
        w->txtNote->setText(QStringLiteral("quiet morning, and more"));
        w->mnuAllNotes->trigger();
        QCOMPARE(w->allNotesWindow(), list.data());
        QCOMPARE(line(1), QStringLiteral("11|22|quiet morning, and more"));

        // inside a query a section outside it is not reached, and the user is told
        w->records().setRecordSource(
            RecordSource::where(Condition::bodyContains(QStringLiteral("Section 2 "))));
        w->records().refresh();
        list->txtFilter->clear();
        list->tvwNotes->setCurrentIndex(m->index(1, 0));
        QTest::keyClick(list->tvwNotes, Qt::Key_Return);
        QCOMPARE(roman(*w), QStringLiteral("2"));
        QTRY_COMPARE(platform.messages.size(), 1);
        QVERIFY(platform.lastMessage().startsWith(
            QStringLiteral("Section 8 is not among the sections of the query.")));
    }
};

QTEST_MAIN(TestAllNotes)
#include "test_allnotes.moc"
