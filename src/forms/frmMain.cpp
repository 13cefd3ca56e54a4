#include "forms/frmMain.h"

#include "app/navigation.h"
#include "app/settings.h"
#include "app/twips.h"
#include "forms/frmAbout.h"
#include "forms/frmGoto.h"
#include "notes/notebinding.h"
#include "notes/rescue.h"
#include "options/displayoptions.h"
#include "platform/platform.h"
#include "reader/booklocator.h"
#include "reader/page.h"
#include "reader/sectionlist.h"
#include "widgets/accessibility.h"
#include "widgets/accesskeys.h"
#include "widgets/appearance.h"
#include "widgets/controlfont.h"
#include "widgets/controls.h"
#include "widgets/datacontrol.h"
#include "widgets/dialogs.h"
#include "widgets/displayfont.h"
#include "widgets/leavewatcher.h"
#include "widgets/placement.h"
#include "widgets/waitcursor.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <optional>

namespace tessavel {

namespace {

// Tells once the window has painted: the frame is on screen when the painting returns.
class FirstPaintWatcher final : public QObject
{
public:
    FirstPaintWatcher(QWidget* window, std::function<void()> painted)
        : QObject(window), m_painted(std::move(painted))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, parent(), std::move(m_painted));
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_painted;
};

} // namespace

frmMain::frmMain(AppState& state, Platform& platform)
    : m_state(state), m_platform(platform), m_records(nullptr)
{
    setObjectName(QStringLiteral("frmMain"));
    useControlFont(this);
    setWindowTitle(QStringLiteral("Orvane Lumiframe Product"));
    installAccessibleNames(); // before the first combo box is made
    installAccessKeys();
    LeaveWatcher::trackMenus();
    initView();
    initActions();
    initConnections();
}

frmMain::~frmMain()
{
    qApp->removeEventFilter(this);
    // The controls go first, while this is still a whole frmMain: a box that loses the focus
    // as it is destroyed must not call back into a half-destroyed window.
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
    // The binding reads the note box when it writes: it goes before the box does.
    m_noteBinding.reset();
    delete centralWidget();
    m_records.removeListener(this);
}

bool frmMain::Form_Load()
{
    InitTables(m_state);
    if (!OpenBookDatabase())
        return false;
    {
        // The sections of the book that is open, as they are read.
        const QSignalBlocker block(cmbGoto);
        auto* sections = new SectionListModel(m_book.get(), cmbGoto);
        cmbGoto->setSections(sections);
        sections->completeBeforeInput(cmbGoto);
        m_state.gInhibitGoto = true;
        cmbGoto->setCurrentIndex(0);
        m_state.gInhibitGoto = false;
    }
    m_state.gSettings.NoteHeight = 700;
    mnuView[ViewNoteWindow]->setChecked(isTrue(m_state.gSettings.ViewNote));
    BuildBookmarkMenu();
    loadPlaces();
    {
        const QSignalBlocker block(hsbMain);
        hsbMain->setRange(1, kPages);
    }
    const int per = m_state.gSettings.ParagraphsPerPage;
    for (int n = 1; n <= kMaxSectionsPerPage; ++n)
        mnuPara[std::size_t(n)]->setChecked(n == per);
    placeMainWindow();
    applyDisplaySettingsToBoxes();
    // The rest of the book is read once the first page is on screen: reading it before would
    // only make the first page later and the program larger when it appears. Whatever needs a
    // row not read yet reads it at once.
    m_book->pauseBackgroundRead();
    new FirstPaintWatcher(this, [this] {
        m_pageOnScreen = true;
        if (m_book)
            m_book->resumeBackgroundRead();
        // The icon's other sizes, for the desktop's task list and larger displays.
        QApplication::setWindowIcon(programIcon());
        Q_EMIT firstPageShown();
    });
    return true;
}

bool frmMain::OpenBookDatabase()
{
    UserBook found = openUserBook(m_platform);
    if (!found.book)
        return false;
    m_book = std::move(found.book);
    datMain->setDatabaseName(found.program);
    m_records.setBook(m_book.get());
    m_noteBinding = std::make_unique<NoteBinding>(
        m_records,
        [this](const QString& text) {
            m_loadingNote = true;
            txtNote->setText(text);
            m_loadingNote = false;
        },
        [this](const QString& section, const QString& reason) { noteSaveFailed(section, reason); },
        [this](const QString& section, const QString& theirs) {
            // Found inside a move or a click: told once that has returned.
            QTimer::singleShot(0, this,
                               [this, section, theirs] { noteChangedElsewhere(section, theirs); });
        });
    m_records.addListener(this);
    return true;
}

frmGoto* frmMain::gotoDialog() const
{
    return m_goto.data();
}

void frmMain::openRecordSet()
{
    m_records.setRecordSource(RecordSource::table());
    m_records.refresh();
}

void frmMain::noteSaveFailed(const QString& section, const QString& reason)
{
    const QString which = sectionReference(section);
    m_platform.showMessage(
        QStringLiteral("Your note on %1 could not be saved in the book file.\r\n\r\n%2\r\n\r\n"
                       "The note is kept: it is shown again on its section, and the program tries "
                       "again to save it every few seconds, whenever a note is saved and when you "
                       "close the program.")
            .arg(which, reason),
        kTitle, MsgIcon::Exclamation);
}

void frmMain::noteChangedElsewhere(const QString& section, const QString& theirs)
{
    if (m_unloaded)
        return; // the closing message names the note already
    const QString which = sectionReference(section);
    constexpr qsizetype kShown = 300;
    const QString shown = theirs.isEmpty()         ? QStringLiteral("(no note)")
                          : theirs.size() > kShown ? theirs.left(kShown) + QStringLiteral("...")
                                                   : theirs;
    m_platform.showMessage(
        QStringLiteral("The note on %1 was changed in the book file by another program after it "
                       "was shown here, so your note was not written over it.\r\n\r\nThe book "
                       "file now holds:\r\n%2\r\n\r\nYour note is kept: it is shown on its "
                       "section and saved once you change it there; otherwise it is written to a "
                       "file of its own when you close the program.")
            .arg(which, shown),
        kTitle, MsgIcon::Exclamation);
}

void frmMain::applyDisplaySettingsToBoxes()
{
    for (TextBox* box : {txtMain, txtNote})
        applyDisplayLook(box, m_state.gSettings);
}

void frmMain::reposition(RecordSet&)
{
    datMain_Reposition();
}

void frmMain::datMain_Reposition()
{
    m_state.gPageFound = true;
    if (m_records.noMatch()) {
        if (m_state.gSeekingPage) {
            m_state.gPageFound = false;
            return;
        }
        m_platform.showMessage(QStringLiteral("No more text found with your attributes."), kTitle,
                               MsgIcon::Information);
    }
    if (m_records.bof() && m_records.eof()) {
        m_platform.showMessage(QStringLiteral("There were no paragraphs with the text you chose. "
                                              "Try other text, or less text."),
                               kTitle, MsgIcon::Information);
        if (!m_records.recordSource().isTable()) {
            m_records.setRecordSource(RecordSource::table());
            m_records.refresh();
        }
        return;
    }
    if (!m_state.gBuildingIndex) {
        m_arrivedByStep = m_records.movingByStep();
        ShowPage();
    }
}

void frmMain::ShowPage()
{
    if (m_state.gBuildingIndex || !m_records.hasCurrent())
        return;
    {
        // Not before the first page: the pointer is not over the window yet, and loading
        // the cursor theme is work the first page can do without.
        std::optional<WaitCursor> wait;
        if (m_pageOnScreen)
            wait.emplace();
        txtMain->setText(QString());
        m_state.gBuildingIndex = true;
        const ComposedPage page = composePage(m_records, m_state.gSettings.ParagraphsPerPage);
        txtMain->setText(page.text);
        m_pageSections = page.sections;
        SetPageCaption(page.firstPage, page.lastPage);
        m_state.gBuildingIndex = false;
    }
    pageShown();
    const QString find = txtFind->text();
    const qsizetype at = pageSelectionStart(txtMain->text().left(kPageTextLimit), find);
    if (at > 0) {
        txtMain->setFocus();
        txtMain->setSel(at, find.size());
    }
}

void frmMain::SetPageCaption(const QString& firstPage, const QString& lastPage)
{
    setWindowTitle(
        pageCaption(fieldText(m_records.field(u"roman")), firstPage, lastPage, m_state.gInQuery));
    m_spokenPlace = tessavel::spokenPlace(fieldText(m_records.field(u"roman")), firstPage, lastPage,
                                          m_state.gInQuery);
    // The page box tells where it is when it gets the focus; a screen reader hears the move.
    txtMain->setAccessibleDescription(m_spokenPlace);
    if (windowTitle() != m_spokenCaption) {
        m_spokenCaption = windowTitle();
        sayLater(m_spokenPlace);
    }
}

QString frmMain::spokenPlace() const
{
    return m_spokenPlace;
}

void frmMain::sayLater(const QString& words)
{
    m_pendingSpeech = words;
    if (!m_speechTimer) {
        m_speechTimer = new QTimer(this);
        m_speechTimer->setSingleShot(true);
        m_speechTimer->setInterval(0);
        connect(m_speechTimer, &QTimer::timeout, this, [this] {
            // Said in the window that has the focus now, so that it follows a closing dialog.
            QWidget* active = QApplication::activeWindow();
            announce(active ? active : this, std::exchange(m_pendingSpeech, QString()));
        });
    }
    m_speechTimer->start();
}

void frmMain::hsbMain_Change()
{
    cmdLocate->setVisible(false);
    m_state.gSeekingPage = true;
    if (!m_records.recordSource().isTable()) {
        m_state.gSeekingPage = false;
        // The thumb goes back to where it was, and the refusal is said once, after the value
        // change and the mouse button are done with: a message box inside the scroll bar's
        // own handling would eat the release, and its auto-repeat would run on to the end.
        {
            const QSignalBlocker block(hsbMain);
            hsbMain->setValue(m_hsbValue);
        }
        if (!m_hsbRefusalPending) {
            m_hsbRefusalPending = true;
            if (!(QApplication::mouseButtons() & Qt::LeftButton))
                QTimer::singleShot(0, this, [this] { hsbMain_Refuse(); });
        }
        return;
    }
    m_hsbValue = hsbMain->value();
    seekPage(m_records, m_state, hsbMain->value());
    m_state.gSeekingPage = false;
}

void frmMain::hsbMain_Refuse()
{
    if (!m_hsbRefusalPending)
        return;
    m_hsbRefusalPending = false;
    m_platform.showMessage(QStringLiteral("Please press the UnQuery button to return all the "
                                          "paragraphs back before using this tool."),
                           kTitle, MsgIcon::Information);
}

void frmMain::hsbMain_Scroll()
{
    cmdLocate->setVisible(true);
    cmdLocate->raise();
    const int value = hsbMain->sliderPosition();
    const int width = twips(cmdLocate->width());
    const int left = int(width * (1.15 * value / hsbMain->maximum())) + twips(famMove->x());
    const int top = twips(famMove->y()) + twips(hsbMain->y()) - twips(cmdLocate->height()) + 20;
    moveTwips(cmdLocate, left, top);
    cmdLocate->setText(QStringLiteral("Page  ") + QString::number(value));
}

void frmMain::cmbGoto_Click()
{
    if (m_state.gInhibitGoto)
        return;
    if (m_state.gInQuery) {
        m_platform.showMessage(QStringLiteral("You can't use this tool in a query. Press the "
                                              "UnQuery button if need be."),
                               kTitle, MsgIcon::Exclamation);
        return;
    }
    m_records.findFirst(Condition::romanEquals(cmbGoto->currentText().trimmed()));
}

void frmMain::mnuFile_Click(int index)
{
    switch (index) {
    case FilePrint:
        printPage();
        break;
    case FileExport:
        ExportPage();
        break;
    case FileExit:
        // Closing may ask about unsaved notes: not inside the key press or click that chose it.
        QTimer::singleShot(0, this, [this] { close(); });
        break;
    default:
        break;
    }
}

void frmMain::mnuView_Click(int index)
{
    switch (index) {
    case ViewTempWindow:
        showTempWindow();
        break;
    case ViewHeaders:
        showHeaders();
        break;
    case ViewNoteWindow:
        m_state.gSettings.ViewNote = isTrue(m_state.gSettings.ViewNote) ? 0 : kTrue;
        mnuView[ViewNoteWindow]->setChecked(isTrue(m_state.gSettings.ViewNote));
        Form_Resize();
        settingsChanged();
        break;
    default:
        break;
    }
}

void frmMain::mnuTools_Click(int index)
{
    switch (index) {
    case ToolsOptions:
        showOptions();
        break;
    case ToolsFindNote:
        if (!mnuView[ViewNoteWindow]->isChecked())
            mnuView_Click(ViewNoteWindow); // the note search needs the note pane
        showNoteSearch();
        break;
    case ToolsFeast:
        showFeast();
        break;
    case ToolsGoto:
        showOrCreate(m_goto, [this] { return new frmGoto(m_state, m_platform, m_records, this); });
        break;
    default:
        break;
    }
}

void frmMain::mnuHelp_Click(int index)
{
    switch (index) {
    case HelpOtherTitles:
        m_platform.showMessage(
            QStringLiteral("Other titles of the Orvane Lumiframe family of study tools:\r\n\r\n"
                           "  - Tessavel: Study Tool (this program)\r\n"
                           "  - Companion readers for the other books of the collection\r\n"
                           "  - Feast and devotional programme planners\r\n\r\n"
                           "Ask the community that gave you this program for the titles near you."),
            kTitle, MsgIcon::Information);
        break;
    case HelpAbout:
        showOrCreate(m_about, [this] { return new frmAbout(m_platform, this); });
        break;
    default:
        break;
    }
}

void frmMain::placeMainWindow()
{
    // The placement is of the whole window, frame and title bar included; the frame is known
    // only once the window manager has framed the window, so this runs again then.
    const QSize screen = m_platform.screenSizeTwips();
    const WindowPlacement w = mainWindowPlacement(screen.width(), screen.height());
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    m_frameCounted = !frame.isNull();
    resize(px(w.width) - frame.left() - frame.right(), px(w.height) - frame.top() - frame.bottom());
    move(px(w.left), px(w.top)); // the frame, not the client area, goes to the corner
}

void frmMain::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    if (!m_frameCounted && !m_unloaded && isVisible() && windowHandle() &&
        !windowHandle()->frameMargins().isNull() && windowState() == Qt::WindowNoState)
        placeMainWindow();
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void frmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && !isMinimized())
        Form_Resize();
}

void frmMain::Form_Resize()
{
    if (isMinimized())
        return;
    const QSize outer = frameGeometry().size();
    const QSize inner = size();
    const int extraW = outer.width() - inner.width();
    const int extraH = outer.height() - inner.height();
    if (twips(outer.width()) < kMinWindowTwips || twips(outer.height()) < kMinWindowTwips) {
        const int w = std::max(twips(outer.width()), kMinWindowTwips);
        const int h = std::max(twips(outer.height()), kMinWindowTwips);
        resize(px(w) - extraW, px(h) - extraH);
    }
    ArrangeMainWindow();
}

void frmMain::ArrangeMainWindow()
{
    if (isMinimized())
        return;
    QWidget* client = centralWidget();
    m_layout = arrangeMainWindow(m_layout, twips(client->width()), twips(client->height()),
                                 isTrue(m_state.gSettings.ViewNote), m_state.gSettings.NoteHeight);
    applyLayout();
}

void frmMain::applyLayout()
{
    for (QGroupBox* f : {famTextToLookFor, famMove, famQuery, famGoTo})
        moveTwips(f, twips(f->x()), m_layout.framesTop);
    auto place = [](QWidget* w, const TwipsRect& r) {
        placeTwips(w, r.left, r.top, r.width, r.height);
    };
    place(famHidden, m_layout.famHidden);
    place(txtMain, m_layout.txtMain);
    place(txtNote, m_layout.txtNote);
    place(cmdBar, m_layout.cmdBar);
}

void frmMain::cmdBar_MouseMove(Qt::MouseButtons buttons, int yTwips)
{
    cmdBar->setCursor(Qt::SizeVerCursor);
    if (buttons != Qt::LeftButton)
        return;
    txtMain->lower();
    txtNote->lower();
    cmdBar->raise();
    m_layout.cmdBar.top += yTwips;
    moveTwips(cmdBar, m_layout.cmdBar.left, m_layout.cmdBar.top);
    m_state.gSettings.NoteHeight = qint16(std::clamp(
        dragNoteHeight(m_layout.famHidden.height, m_layout.txtMain.top, m_layout.cmdBar.top),
        -32768, 32767));
}

void frmMain::cmdBar_MouseUp(Qt::MouseButton button, Qt::MouseButtons buttons)
{
    if (button == Qt::LeftButton && buttons == Qt::NoButton) {
        m_state.gSettings.NoteHeight =
            qint16(releasedNoteHeight(m_state.gSettings.NoteHeight, m_layout.famHidden.height));
        cmdBar->unsetCursor();
        Form_Resize();
    }
    txtNote->setFocus();
}

void frmMain::txtNote_EmptyNoteRule()
{
    // Asked at every mouse move: the document's own test, not a copy of a long note.
    if (!m_noteBinding || m_noteBinding->boundRow() < 0 || !txtNote->document()->isEmpty())
        return;
    // Another program may have written this note since it was shown: show that rather than
    // give the box a blank to write over it.
    m_noteBinding->refreshShown();
    if (txtNote->document()->isEmpty())
        txtNote->setText(QStringLiteral(" "));
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == hsbMain && event->type() == QEvent::MouseButtonRelease && m_hsbRefusalPending)
        QTimer::singleShot(0, this, [this] { hsbMain_Refuse(); });
    if (watched == cmdBar) {
        if (event->type() == QEvent::MouseMove) {
            auto* e = static_cast<QMouseEvent*>(event);
            cmdBar_MouseMove(e->buttons(), twips(int(e->position().y())));
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* e = static_cast<QMouseEvent*>(event);
            cmdBar_MouseUp(e->button(), e->buttons());
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress)
            return true; // the bar is dragged, not pressed
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::endFromOutside()
{
    m_endingFromOutside = true;
    close();
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // Notes that cannot be saved anywhere are given up only when the user says so.
    if (!m_unloaded && !m_endingFromOutside && !settleUnsavedNotes()) {
        event->ignore();
        return;
    }
    Form_Unload();
    event->accept();
    Q_EMIT programEnded();
}

bool frmMain::settleUnsavedNotes()
{
    m_noteTimer->stop();
    if (!m_noteBinding || m_noteBinding->flush(NoteBinding::Report::Quiet) ||
        !m_noteBinding->dropUnsavedBlanks()) {
        m_notesSettled = true;
        return true;
    }
    const QByteArray notes = m_noteBinding->unsavedNotesText().toUtf8();
    const QString list = m_noteBinding->unsavedSummary().join(kCrLf);
    if (const std::optional<QString> kept = writeRescueFile(m_platform, notes)) {
        m_exitNotesTold = unsavedNotesMessage(list, kept, QString());
        m_notesSettled = true;
        return true;
    }
    // Not even a file of their own could be written (a full disk, most likely): the user
    // chooses where they go, and only an explicit choice ends the program without them.
    enum Choice
    {
        NotesSaveElsewhere,
        NotesCopyToClipboard,
        NotesGoBack,
        NotesEndWithout
    };
    const QStringList buttons{QStringLiteral("Save Elsewhere..."),
                              QStringLiteral("Copy to Clipboard"), QStringLiteral("Go Back"),
                              QStringLiteral("End Without Them")};
    bool copied = false;
    for (;;) {
        QString text =
            QStringLiteral("These notes could not be saved in the book file, nor in a file of "
                           "their own in %1:\r\n\r\n")
                .arg(rescueFolder(m_platform)) +
            list + kCrLf + kCrLf;
        if (copied)
            text += QStringLiteral("Their text is on the clipboard now. Paste it into another "
                                   "program before you end this one: the clipboard may lose it "
                                   "when the program ends.\r\n\r\n");
        text += QStringLiteral("Save them in a file somewhere else (another drive, for "
                               "instance), copy them to the clipboard, or go back to the "
                               "program, which keeps trying to save them in the book file. If "
                               "you end the program without them, they are lost.");
        switch (m_platform.showChoice(text, kTitle, MsgIcon::Exclamation, buttons, NotesGoBack)) {
        case NotesSaveElsewhere: {
            const std::optional<QString> path = m_platform.getSaveFileName(
                {QStringLiteral("Text File (*.txt)|*.txt"), QStringLiteral("c:\\"),
                 QStringLiteral("Save Your Unsaved Notes")});
            if (!path)
                break;
            QString why;
            if (m_platform.writeFile(*path, notes, &why)) {
                m_exitNotesTold =
                    QStringLiteral("These notes could not be saved in the book file:\r\n\r\n") +
                    list +
                    QStringLiteral("\r\n\r\nTheir text has been saved in %1, so that you can "
                                   "enter them again.")
                        .arg(*path);
                m_notesSettled = true;
                return true;
            }
            m_platform.showMessage(
                QStringLiteral("The notes could not be saved in %1.\r\n\r\n%2").arg(*path, why),
                kTitle, MsgIcon::Exclamation);
            break;
        }
        case NotesCopyToClipboard:
            m_platform.setClipboardText(QString::fromUtf8(notes));
            copied = true;
            break;
        case NotesEndWithout:
            m_notesSettled = true;
            return true;
        default:
            return false; // the notes stay, shown on their sections and tried again
        }
    }
}

void frmMain::Form_Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    m_noteTimer->stop();
    commitPlace();
    // The last chance for notes that could not be written: they go to a file of their own in
    // the user's data folder, and one message names all of them, once the settings are saved.
    QString told = m_exitNotesTold;
    if (!m_notesSettled && m_noteBinding && !m_noteBinding->flush(NoteBinding::Report::Quiet) &&
        m_noteBinding->dropUnsavedBlanks()) {
        const QString notes = m_noteBinding->unsavedNotesText();
        const std::optional<QString> kept = writeRescueFile(m_platform, notes.toUtf8());
        told = unsavedNotesMessage(m_noteBinding->unsavedSummary().join(kCrLf), kept, notes);
    }
    // Ended from outside (a signal, the session's end) nobody may be there to answer.
    if (m_endingFromOutside) {
        if (!SaveSettings(m_state, m_platform.settings()))
            qWarning("%s", qPrintable(m_platform.settings().lastError()));
    } else {
        storeSettingsAtExit(m_state, m_platform);
    }
    if (!told.isEmpty()) {
        if (m_endingFromOutside)
            qWarning("%s", qPrintable(told));
        else
            m_platform.showMessage(told, kTitle, MsgIcon::Exclamation);
    }
    QCoreApplication::processEvents();
}

} // namespace tessavel
