#include "forms/frmMain.h"

#include "forms/frmFindAll.h"
#include "notes/notebinding.h"
#include "notes/notesfile.h"
#include "platform/platform.h"
#include "reader/page.h"
#include "search/find.h"
#include "search/findall.h"
#include "widgets/controls.h"
#include "widgets/dialogs.h"
#include "widgets/sectionmargin.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace tessavel {

// Study: where the reader left off, back and forward, every hit in context, find again by key

namespace {

// The mouse's back and forward buttons anywhere in the main window, as in a web browser.
class PlaceButtons final : public QObject
{
public:
    explicit PlaceButtons(frmMain& main) : QObject(&main), m_main(main) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* w = qobject_cast<QWidget*>(watched);
            const auto button = static_cast<QMouseEvent*>(event)->button();
            if (w && w->window() == &m_main &&
                (button == Qt::BackButton || button == Qt::ForwardButton)) {
                button == Qt::BackButton ? m_main.goBack() : m_main.goForward();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    frmMain& m_main;
};

// What isWrittenNote says of the box's text, read block by block where it stands: the margin
// asks at every paint, and a pattern would be compiled each time.
bool holdsWrittenText(const QTextDocument& document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return !c.isSpace(); }))
            return true;
    }
    return false;
}

} // namespace

void frmMain::initStudy()
{
    auto windowAction = [this](const char* name, const QKeySequence& key) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        return a;
    };
    actBack = windowAction("actBack", QKeySequence(Qt::ALT | Qt::Key_Left));
    actForward = windowAction("actForward", QKeySequence(Qt::ALT | Qt::Key_Right));
    actFindAgain = windowAction("actFindAgain", QKeySequence(Qt::Key_F3));
    actFindAgainBack =
        windowAction("actFindAgainBack", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G));
    connect(actBack, &QAction::triggered, this, [this] { goBack(); });
    connect(actForward, &QAction::triggered, this, [this] { goForward(); });
    connect(actFindAgain, &QAction::triggered, this, [this] { cmdFind_Click(FindNext); });
    connect(actFindAgainBack, &QAction::triggered, this, [this] { cmdFind_Click(FindPrevious); });
    qApp->installEventFilter(new PlaceButtons(*this));

    // Tools: after Goto Page, before the separator of the Feast.
    mnuFindAll = new QAction(QStringLiteral("Find &All..."), mnuMain[MenuTools]);
    mnuFindAll->setObjectName(QStringLiteral("mnuFindAll"));
    mnuFindAll->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    mnuFindAll->setShortcutContext(Qt::WindowShortcut);
    mnuMain[MenuTools]->insertAction(mnuTools[5], mnuFindAll);
    connect(mnuFindAll, &QAction::triggered, this, [this] { showFindAll(); });

    // View: after Note Window.
    mnuAllNotes = new QAction(QStringLiteral("All &Notes..."), mnuMain[MenuView]);
    mnuAllNotes->setObjectName(QStringLiteral("mnuAllNotes"));
    mnuMain[MenuView]->insertAction(mnuView[3], mnuAllNotes);
    connect(mnuAllNotes, &QAction::triggered, this, [this] { showAllNotes(); });

    // View: the section numbers beside the page, before All Notes.
    mnuSectionNumbers = new QAction(QStringLiteral("Section &Numbers"), mnuMain[MenuView]);
    mnuSectionNumbers->setObjectName(QStringLiteral("mnuSectionNumbers"));
    mnuSectionNumbers->setCheckable(true);
    mnuSectionNumbers->setChecked(true);
    mnuMain[MenuView]->insertAction(mnuAllNotes, mnuSectionNumbers);
    connect(mnuSectionNumbers, &QAction::triggered, this, [this](bool on) {
        m_state.gSettings.ShowSectionNumbers = on ? kTrue : 0;
        showSectionNumbers(on);
        settingsChanged();
    });
    m_margin = new SectionMargin(
        *txtMain,
        [this](int row) {
            if (!m_book || !m_book->hasRow(row))
                return false;
            // The section whose note is being typed: the box, not the file, says.
            if (m_noteBinding && row == m_noteBinding->boundRow())
                return holdsWrittenText(*txtNote->document());
            return !m_book->noteIsNull(row) && isWrittenNote(m_book->note(row));
        },
        [this](int row) { m_records.setBookmark({row}); });
    connect(txtNote, &QPlainTextEdit::textChanged, m_margin, [this] { m_margin->update(); });

    // BookMark: after the nine bookmarks and a separator.
    mnuLeftOffSeparator = mnuMain[MenuBookMark]->addSeparator();
    mnuLeftOffSeparator->setObjectName(QStringLiteral("mnuLeftOffSeparator"));
    mnuLeftOff = mnuMain[MenuBookMark]->addAction(QString());
    mnuLeftOff->setObjectName(QStringLiteral("mnuLeftOff"));
    mnuLeftOffSeparator->setVisible(false);
    mnuLeftOff->setVisible(false);
    connect(mnuLeftOff, &QAction::triggered, this, [this] { goToLeftOff(); });
}

void frmMain::showSectionNumbers(bool shown)
{
    mnuSectionNumbers->setChecked(shown);
    m_margin->setShown(shown);
}

void frmMain::loadPlaces()
{
    showSectionNumbers(isTrue(m_state.gSettings.ShowSectionNumbers));
    m_leftOff = m_state.gLastSection;
    m_history = PlaceHistory::fromText(m_state.gPlaceHistory);
    // The history ends where the reader left off, even when only that was kept.
    if (!m_leftOff.isEmpty() && m_history.currentPlace() != m_leftOff)
        m_history.arrive(m_leftOff, true);
    const bool shown = !m_leftOff.isEmpty() && m_book && m_book->hasRow(0) &&
                       m_leftOff != m_book->roman(0).trimmed();
    mnuLeftOff->setText(QStringLiteral("&Where I Left Off (Section %1)").arg(m_leftOff));
    mnuLeftOffSeparator->setVisible(shown);
    mnuLeftOff->setVisible(shown);
}

void frmMain::pageShown()
{
    std::vector<SectionMargin::Section> numbered;
    numbered.reserve(m_pageSections.size());
    for (const PageSection& s : m_pageSections)
        if (s.start < kPageTextLimit) // beyond it the page shows the cut's warning
            numbered.push_back({s, s.roman.trimmed()});
    m_margin->setSections(std::move(numbered));

    const QString section = fieldText(m_records.field(u"roman")).trimmed();
    if (section.isEmpty())
        return;
    // A place is what the reader is left on once the action is over: a query that counts its
    // result on the last section and comes back to the first has not visited the last.
    m_pendingPlace = section;
    m_pendingJump = m_pendingJump || !m_arrivedByStep;
    m_arrivedByStep = false;
    if (section != m_state.gLastSection) {
        m_state.gLastSection = section;
        m_saveWithPlace = true;
    }
    if (!m_firstPlaceTaken) {
        m_firstPlaceTaken = true; // the page the program opens on: a place at once
        commitPlace();
    } else if (!m_placeQueued) {
        m_placeQueued = true;
        QTimer::singleShot(0, this, [this] { commitPlace(); });
    }
}

void frmMain::commitPlace()
{
    m_placeQueued = false;
    // One write for the page turn: the settings file is synced to the disk at every save.
    bool save = std::exchange(m_saveWithPlace, false);
    if (!m_pendingPlace.isEmpty()) {
        m_history.arrive(m_pendingPlace, m_pendingJump);
        m_pendingPlace.clear();
        m_pendingJump = false;
        const QString places = m_history.toText();
        if (places != m_state.gPlaceHistory) {
            m_state.gPlaceHistory = places;
            save = true;
        }
    }
    // At the end everything is saved at once, after this.
    if (save && !m_unloaded)
        settingsChanged();
}

bool frmMain::goToPlace(const QString& section)
{
    if (!m_book)
        return false;
    const int row = m_book->find(Condition::romanEquals(section), 0, m_book->rowCount(), true,
                                 [this](int r) { return m_records.containsRow(r); });
    return row >= 0 && m_records.setBookmark({row});
}

void frmMain::goBack()
{
    commitPlace();
    // The reachable place is moved to at once: a place is tried only while the move is possible.
    m_history.back([this](const QString& section) { return goToPlace(section); });
}

void frmMain::goForward()
{
    commitPlace();
    m_history.forward([this](const QString& section) { return goToPlace(section); });
}

void frmMain::goToLeftOff()
{
    if (m_leftOff.isEmpty())
        return;
    // As a bookmark goes: a section that is not there is reported as any failed find.
    m_records.findFirst(Condition::romanEquals(m_leftOff));
}

void frmMain::showFindAll()
{
    if (!m_book)
        return;
    const QString search = takeSearchText();
    if (isBlankSearch(search)) {
        // Said once the key or click that asked is done with.
        QTimer::singleShot(0, this, [this] {
            m_platform.showMessage(QStringLiteral("Please enter some text to first look for."),
                                   kTitle, MsgIcon::Information);
        });
        return;
    }
    showOrCreate(m_findAll, [this] {
        return new frmFindAll(
            *m_book, [this](const FoundHit& hit, qsizetype length) { goToHit(hit, length); }, this);
    });
    m_findAll->search(m_records, search);
}

bool frmMain::showRowOrSayWhy(int row)
{
    if (m_records.setBookmark({row}))
        return true;
    const QString section = m_book->roman(row).trimmed();
    QTimer::singleShot(0, this, [this, section] {
        m_platform.showMessage(
            QStringLiteral("Section %1 is not among the sections of the query. Press the "
                           "UnQuery button to return all the paragraphs, then try again.")
                .arg(section),
            kTitle, MsgIcon::Information);
    });
    return false;
}

void frmMain::goToHit(const FoundHit& hit, qsizetype length)
{
    // The record set may have changed since the list was made (a new query).
    if (!showRowOrSayWhy(hit.row))
        return;
    // The section is the first on the page: its text starts the page's. A hit past the text
    // shown before the cut is not on the page: the section is shown, nothing selected, as Next
    // does there.
    const qsizetype shown = std::min<qsizetype>(txtMain->text().size(), kPageTextLimit);
    if (hit.at >= 0 && hit.at + length <= shown) {
        txtMain->setSel(hit.at, length);
    }
    activateWindow();
    txtMain->setFocus();
}

frmFindAll* frmMain::findAllWindow() const
{
    return m_findAll.data();
}

} // namespace tessavel
