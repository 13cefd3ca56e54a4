#include "forms/frmMain.h"

#include "app/navigation.h"
#include "app/settings.h"
#include "app/twips.h"
#include "forms/accessibility.h"
#include "forms/accesskeys.h"
#include "forms/controlfont.h"
#include "forms/controls.h"
#include "forms/datacontrol.h"
#include "forms/dialogs.h"
#include "forms/frmAbout.h"
#include "forms/frmGoto.h"
#include "forms/placement.h"
#include "forms/waitcursor.h"
#include "notes/notebinding.h"
#include "notes/rescue.h"
#include "options/displayoptions.h"
#include "platform/platform.h"
#include "reader/booklocator.h"
#include "reader/page.h"
#include "reader/sectionlist.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>

namespace tessavel {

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
        // The sections of the book that is open, as they are read; a list of thousands must
        // not measure every entry to size itself.
        const QSignalBlocker block(cmbGoto);
        auto* sections = new SectionListModel(m_book.get(), cmbGoto);
        cmbGoto->setModel(sections);
        sections->completeBeforeInput(cmbGoto);
        if (auto* list = qobject_cast<QListView*>(cmbGoto->view()))
            list->setUniformItemSizes(true);
        cmbGoto->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        m_state.gInhibitGoto = true;
        cmbGoto->setCurrentIndex(0);
        m_state.gInhibitGoto = false;
    }
    m_state.gSettings.NoteHeight = 700;
    mnuView[ViewNoteWindow]->setChecked(isTrue(m_state.gSettings.ViewNote));
    BuildBookmarkMenu();
    {
        const QSignalBlocker block(hsbMain);
        hsbMain->setRange(1, kPages);
    }
    const int per = m_state.gSettings.ParagraphsPerPage;
    for (int n = 1; n <= kMaxSectionsPerPage; ++n)
        mnuPara[std::size_t(n)]->setChecked(n == per);
    PlaceMainWindow();
    ApplyDisplaySettingsToBoxes();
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

void frmMain::OpenRecordSet()
{
    m_records.setRecordSource(RecordSource::table());
    m_records.refresh();
}

void frmMain::noteSaveFailed(const QString& section, const QString& reason)
{
    const QString which = section.trimmed().isEmpty()
                              ? QStringLiteral("a section")
                              : QStringLiteral("section ") + section.trimmed();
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
    const QString which = section.trimmed().isEmpty()
                              ? QStringLiteral("a section")
                              : QStringLiteral("section ") + section.trimmed();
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

void frmMain::ApplyDisplaySettingsToBoxes()
{
    const ViewSettings& v = m_state.gSettings;
    for (TextBox* box : {txtMain, txtNote}) {
        QFont f = box->font();
        f.setBold(isTrue(v.FontBold));
        f.setPointSize(v.FontSize);
        f.setFamily(v.FontName);
        f.setItalic(isTrue(v.FontItalic));
        box->setFont(f);
        QPalette p = box->palette();
        p.setColor(QPalette::Text, colorFromValue(v.ForeColor));
        p.setColor(QPalette::Base, colorFromValue(v.BackColor));
        box->setPalette(p);
    }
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
    if (!m_state.gBuildingIndex)
        ShowPage();
}

void frmMain::ShowPage()
{
    if (m_state.gBuildingIndex || !m_records.hasCurrent())
        return;
    {
        const WaitCursor wait;
        txtMain->setText(QString());
        m_state.gBuildingIndex = true;
        const ComposedPage page = composePage(m_records, m_state.gSettings.ParagraphsPerPage);
        txtMain->setText(page.text);
        SetPageCaption(page.firstPage, page.lastPage);
        m_state.gBuildingIndex = false;
    }
    const QString find = txtFind->text();
    const qsizetype at = pageSelectionStart(txtMain->text(), find);
    if (at > 0) {
        txtMain->setFocus();
        txtMain->setSel(at, find.size());
    }
}

void frmMain::SetPageCaption(const QString& firstPage, const QString& lastPage)
{
    setWindowTitle(
        pageCaption(fieldText(m_records.field(u"roman")), firstPage, lastPage, m_state.gInQuery));
    // A screen reader hears where the reader now is: the description change is announced.
    txtMain->setAccessibleDescription(windowTitle());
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
        PrintPage();
        break;
    case FileExport:
        ExportPage();
        break;
    case FileExit:
        close();
        break;
    default:
        break;
    }
}

void frmMain::mnuView_Click(int index)
{
    switch (index) {
    case ViewTempWindow:
        ShowTempWindow();
        break;
    case ViewHeaders:
        ShowHeaders();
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
        ShowOptions();
        break;
    case ToolsFindNote:
        if (!mnuView[ViewNoteWindow]->isChecked())
            mnuView_Click(ViewNoteWindow); // the note search needs the note pane
        ShowNoteSearch();
        break;
    case ToolsFeast:
        ShowFeast();
        break;
    case ToolsGoto:
        if (m_goto) {
            bringToFront(m_goto);
            return;
        }
        m_goto = new frmGoto(m_state, m_platform, m_records, this);
        m_goto->show();
        m_goto->activateWindow();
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

void frmMain::PlaceMainWindow()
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
        PlaceMainWindow();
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
    if (event->type() == QEvent::ShortcutOverride) {
        auto* e = static_cast<QKeyEvent*>(event);
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this && e->modifiers() == Qt::ControlModifier) {
            switch (e->key()) {
            case Qt::Key_C:
            case Qt::Key_X:
            case Qt::Key_A:
            case Qt::Key_T:
            case Qt::Key_N:
            case Qt::Key_H:
            case Qt::Key_P:
            case Qt::Key_O:
            case Qt::Key_Y:
                e->ignore();
                return true;
            default:
                break;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::EndFromOutside()
{
    m_endingFromOutside = true;
    close();
}

void frmMain::closeEvent(QCloseEvent* event)
{
    Form_Unload();
    event->accept();
    Q_EMIT programEnded();
}

void frmMain::Form_Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    m_noteTimer->stop();
    // The last chance for notes that could not be written: they go to a file of their own in
    // the user's data folder, and one message names all of them, once the settings are saved.
    QString told;
    if (m_noteBinding && !m_noteBinding->flush(NoteBinding::Report::Quiet)) {
        const std::optional<QString> kept = writeRescueFile(
            m_platform.localPath(QStringLiteral("c:\\vornik")),
            m_noteBinding->unsavedNotesText().toUtf8(), QDateTime::currentDateTime());
        const QString list = m_noteBinding->unsavedSummary().join(QStringLiteral("\r\n"));
        told = kept ? QStringLiteral("These notes could not be saved in the book file:\r\n\r\n") +
                          list +
                          QStringLiteral("\r\n\r\nTheir text has been written to %1, so that you "
                                         "can enter them again.")
                              .arg(*kept)
                    : QStringLiteral("These notes could not be saved in the book file and are lost "
                                     "when the program ends:\r\n\r\n") +
                          list;
    }
    // Ended from outside (a signal, the session's end) nobody may be there to answer.
    if (m_endingFromOutside) {
        if (!SaveSettings(m_state, m_platform.settings()))
            qWarning("%s", qPrintable(m_platform.settings().lastError()));
    } else {
        StoreSettingsAtExit(m_state, m_platform);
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
