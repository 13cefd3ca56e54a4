/*
 * Builds the main window's controls, menus and note timer, then connects their signals to the
 * handlers. initView creates the widgets and initActions the menu entries; initConnections uses
 * both, so it has to run after them. It calls the smaller init methods first, and of these
 * initComfort still adds actions of its own. For buttons and menu entries kept in arrays, the
 * index is also the handler's argument and the number in the object name. One event filter on the
 * search box and another on the application see keys before the widgets do.
 */
#include "forms/frmMain.h"

#include "notes/notebinding.h"
#include "options/displayoptions.h"
#include "options/zoom.h"
#include "widgets/accessibility.h"
#include "widgets/controls.h"
#include "widgets/datacontrol.h"
#include "widgets/placement.h"
#include "widgets/sectionbox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

namespace tessavel {

namespace {

// This is the longest an edit should wait for its write, counted from the first edit not yet
// written and not from the last key typed.
constexpr int kNoteSaveDelayMs = 2000;

// Frames share the top edge and kFrameHeight, so a caller gives only the left edge and the width,
// both in twips. The caption is the visible title, while the name is only the object name.
QGroupBox* makeFrame(QWidget* parent, const char* name, const QString& caption, int left, int width)
{
    auto* f = new QGroupBox(caption, parent);
    f->setObjectName(QString::fromLatin1(name));
    placeTwips(f, left, 0, width, kFrameHeight);
    return f;
}

} // namespace

// Positions are in twips and fixed by hand. The frames run from left to right: the first ends at
// 3510 and the next starts at 3570, that one ends at 6615 before 6720, and the third ends at 7830
// before 7920. Widening one therefore means moving those after it. No signal of these widgets is
// connected yet, so the texts and states set here do not reach the handlers that initConnections
// attaches.
void frmMain::initView()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    famTextToLookFor =
        makeFrame(client, "famTextToLookFor", QStringLiteral("Text to look for"), 0, 3510);
    txtFind = new QLineEdit(famTextToLookFor);
    txtFind->setAccessibleName(QStringLiteral("Text to look for"));
    txtFind->setObjectName(QStringLiteral("txtFind"));
    placeTwips(txtFind, 120, 240, 2100, 285); // clear of the option buttons beside it
    optFind[0] = new QRadioButton(QStringLiteral("Whole Word"), famTextToLookFor);
    optFind[0]->setObjectName(QStringLiteral("optFind(0)"));
    placeTwips(optFind[0], 2280, 150, 1200, 210); // 210 high: the indicator is 14 pixels
    optFind[1] = new QRadioButton(QStringLiteral("Any Part"), famTextToLookFor);
    optFind[1]->setObjectName(QStringLiteral("optFind(1)"));
    placeTwips(optFind[1], 2280, 375, 1200, 210);
    optFind[1]->setChecked(true);
    tabToCheckedRadio({optFind[0], optFind[1]});
    // The index picks the place in cmdFind and the number in the object name; the order of the
    // rows only sets the order of creation. The left edges are 840 apart for buttons 800 wide,
    // which leaves a gap of 40, and the last button ends at 3440, inside the frame's 3510.
    const struct
    {
        int index;
        const char* caption;
        int left;
    } finds[] = {{FindPrevious, "&Previous", 120},
                 {FindNext, "&Next", 960},
                 {FindFirst, "&First", 1800},
                 {FindLast, "&Last", 2640}};
    for (const auto& f : finds)
        cmdFind[std::size_t(f.index)] =
            makeButton(famTextToLookFor, QStringLiteral("cmdFind(%1)").arg(f.index),
                       QString::fromLatin1(f.caption), f.left, 600, 800, 375);

    famMove = makeFrame(client, "famMove", QStringLiteral("Moving between pages"), 3570, 3045);
    // The data control works on the same m_records as the rest of the window, so a move made with
    // it is a move of the page shown and not of a separate cursor.
    datMain = new DataControl(m_records, famMove);
    datMain->setObjectName(QStringLiteral("datMain"));
    datMain->setCaption(QStringLiteral("Click to move around"));
    placeTwips(datMain, 120, 250, 2790, 300);
    hsbMain = new QScrollBar(Qt::Horizontal, famMove);
    hsbMain->setAccessibleName(QStringLiteral("Moving between pages"));
    hsbMain->setObjectName(QStringLiteral("hsbMain"));
    placeTwips(hsbMain, 120, 735, 2790, 255);
    hsbMain->setSingleStep(1);
    hsbMain->setPageStep(5);
    hsbMain->setFocusPolicy(Qt::StrongFocus); // a Tab stop: the arrows pick a printed page
    hsbMain->setTracking(
        false); // Change comes when the thumb is released, Scroll while it is dragged
    hsbMain->installEventFilter(this);

    famQuery = makeFrame(client, "famQuery", QStringLiteral("Query"), 6720, 1110);
    cmdQuery[QueryRun] = makeButton(famQuery, QStringLiteral("cmdQuery(0)"),
                                    QStringLiteral("&Query"), 130, 255, 855, 330);
    cmdQuery[QueryUndo] = makeButton(famQuery, QStringLiteral("cmdQuery(1)"),
                                     QStringLiteral("&UnQuery"), 135, 660, 855, 330);

    famGoTo = makeFrame(client, "famGoTo", QStringLiteral("To Section..."), 7920, 1215);
    cmbGoto = new SectionBox(famGoTo);
    cmbGoto->setAccessibleName(QStringLiteral("To Section..."));
    cmbGoto->setObjectName(QStringLiteral("cmbGoto"));
    cmbGoto->setEditable(false);
    placeTwips(cmbGoto, 120, 255, 990, 315);
    cmdGoTo = makeButton(famGoTo, QStringLiteral("cmdGoTo"), QStringLiteral("&Headers"), 90, 645,
                         975, 330);

    // The page, the bar and the note box get a parent here but no position or size, unlike the
    // controls in the frames above.
    famHidden = new QWidget(client);
    famHidden->setObjectName(QStringLiteral("famHidden"));
    txtMain = new TextBox(famHidden);
    txtMain->setAccessibleName(QStringLiteral("Page"));
    txtMain->setObjectName(QStringLiteral("txtMain"));
    // The page and note boxes take the user's font at the load (applyDisplaySettingsToBoxes): a
    // font of their own here would only be one more face opened before the first page.
    cmdBar = new QPushButton(QStringLiteral("Enter note here"), famHidden);
    cmdBar->setObjectName(QStringLiteral("cmdBar"));
    // Without a focus policy a click on the bar leaves the focus where it was, for example in the
    // note being typed.
    cmdBar->setFocusPolicy(Qt::NoFocus);
    // Tracking makes the bar report mouse moves with no button pressed, so the event filter
    // installed next also sees plain hovering.
    cmdBar->setMouseTracking(true);
    cmdBar->installEventFilter(this);
    txtNote = new TextBox(famHidden);
    txtNote->setAccessibleName(QStringLiteral("Note"));
    txtNote->setObjectName(QStringLiteral("txtNote"));
    txtNote->setSplitsLongLines(true); // a note pasted as megabytes on one line stays typeable
    // This first text is set before textChanged is connected in initConnections, so it is not
    // reported to the note binding as an edit.
    txtNote->setText(QStringLiteral("Enter Your Note Here\r\n"));

    cmdLocate =
        makeButton(client, QStringLiteral("cmdLocate"), QStringLiteral("LOCATE"), 0, 0, 1380, 330);
    cmdLocate->setFocusPolicy(Qt::NoFocus);
    cmdLocate->setVisible(false);

    m_noteTimer = new QTimer(this);
    // The timer fires once for each start, so after a flush nothing more is written until another
    // edit starts it again.
    m_noteTimer->setSingleShot(true);
    // Precise: a coarse timer may be late by a twentieth of its time, and an edit is due in the
    // file when this one is up.
    m_noteTimer->setTimerType(Qt::PreciseTimer);
    m_noteTimer->setInterval(kNoteSaveDelayMs);
}

// Fills the menu arrays that initConnections and the other init methods index into. Separators
// take a place in the arrays as well, so an entry's index matches its number in the object name.
// The Help menu's places 0 and 1 are left for initComfort, and the Tools entries begin at 1.
void frmMain::initActions()
{
    QMenuBar* bar = menuBar();
    const char* menus[MainMenuCount] = {"&File", "&Edit", "&View", "&Tools", "&BookMark", "&Help"};
    for (int i = 0; i < MainMenuCount; ++i) {
        mnuMain[std::size_t(i)] = bar->addMenu(QString::fromLatin1(menus[i]));
        mnuMain[std::size_t(i)]->setObjectName(QStringLiteral("mnuMain(%1)").arg(i));
    }
    // A caption of exactly "-" makes a separator, and any other text, even an empty one, makes a
    // normal entry. The key is optional; an entry without one gets no shortcut at all.
    auto add = [](QMenu* menu, const QString& name, const QString& caption,
                  const QKeySequence& key = {}) {
        QAction* a =
            caption == QLatin1String("-") ? menu->addSeparator() : menu->addAction(caption);
        a->setObjectName(name);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        return a;
    };
    const QString dash = QStringLiteral("-");
    mnuFile[FilePrint] = add(mnuMain[MenuFile], QStringLiteral("mnuFile(0)"),
                             QStringLiteral("&Print"), QKeySequence(Qt::CTRL | Qt::Key_P));
    mnuFile[1] = add(mnuMain[MenuFile], QStringLiteral("mnuFile(1)"), dash);
    mnuFile[FileExport] =
        add(mnuMain[MenuFile], QStringLiteral("mnuFile(2)"), QStringLiteral("&Export to Text File"),
            QKeySequence(Qt::CTRL | Qt::Key_T));
    mnuFile[3] = add(mnuMain[MenuFile], QStringLiteral("mnuFile(3)"), dash);
    mnuFile[FileExit] = add(mnuMain[MenuFile], QStringLiteral("mnuFile(4)"),
                            QStringLiteral("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_X));

    mnuEdit[EditCopy] = add(mnuMain[MenuEdit], QStringLiteral("mnuEdit(0)"),
                            QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));

    mnuView[ViewTempWindow] =
        add(mnuMain[MenuView], QStringLiteral("mnuView(0)"),
            QStringLiteral("&This text in new window..."), QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuView[ViewHeaders] =
        add(mnuMain[MenuView], QStringLiteral("mnuView(1)"), QStringLiteral("&Headers Index..."),
            QKeySequence(Qt::CTRL | Qt::Key_H));
    mnuView[ViewNoteWindow] =
        add(mnuMain[MenuView], QStringLiteral("mnuView(2)"), QStringLiteral("&Note Window"));
    mnuView[ViewNoteWindow]->setCheckable(true);
    mnuView[3] = add(mnuMain[MenuView], QStringLiteral("mnuView(3)"), dash);
    QMenu* paraMenu = mnuMain[MenuView]->addMenu(QStringLiteral("&Sections per page"));
    paraMenu->setObjectName(QStringLiteral("mnuViewSections"));
    // A submenu is represented in mnuView by its own menu action, so code that handles the View
    // entries by index can treat it like the others.
    mnuView[ViewSections] = paraMenu->menuAction();
    mnuView[ViewSections]->setObjectName(QStringLiteral("mnuView(4)"));
    for (int n = 1; n <= kMaxSectionsPerPage; ++n) {
        // Sections 1 to 9 get Shift+F1 to Shift+F9, and 10 gets Shift+F11. That leaves out
        // Shift+F10, the usual key for opening a context menu. A limit above 10 would need another
        // rule here, because n = 11 would also come out as F11, and Qt triggers neither of two
        // actions that share a shortcut in the same window.
        const int fkey = n == 10 ? Qt::Key_F11 : Qt::Key_F1 + (n - 1);
        mnuPara[std::size_t(n)] = add(paraMenu, QStringLiteral("mnuPara(%1)").arg(n),
                                      QString::number(n), QKeySequence(Qt::SHIFT | fkey));
        mnuPara[std::size_t(n)]->setCheckable(true);
    }
    QMenu* fontMenu = mnuMain[MenuView]->addMenu(QStringLiteral("&Font Size"));
    fontMenu->setObjectName(QStringLiteral("mnuViewFontSize"));
    mnuView[ViewFontSize] = fontMenu->menuAction();
    mnuView[ViewFontSize]->setObjectName(QStringLiteral("mnuView(5)"));
    const char* fonts[] = {"&Small", "&Medium", "&Large", "&Extra Large", "&Really too large"};
    // The loop runs over the size of mnuFont, so the list of captions must have at least as many
    // entries as that array.
    for (int i = 0; i < int(mnuFont.size()); ++i) {
        mnuFont[std::size_t(i)] =
            add(fontMenu, QStringLiteral("mnuFont(%1)").arg(i), QString::fromLatin1(fonts[i]));
        mnuFont[std::size_t(i)]->setCheckable(true);
    }

    mnuTools[ToolsOptions] = add(mnuMain[MenuTools], QStringLiteral("mnuTools(1)"),
                                 QStringLiteral("&Options..."), QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuTools[2] = add(mnuMain[MenuTools], QStringLiteral("mnuTools(2)"), dash);
    mnuTools[ToolsFindNote] =
        add(mnuMain[MenuTools], QStringLiteral("mnuTools(3)"), QStringLiteral("&Find Your Note..."),
            QKeySequence(Qt::CTRL | Qt::Key_Y));
    mnuTools[ToolsGoto] = add(mnuMain[MenuTools], QStringLiteral("mnuTools(4)"),
                              QStringLiteral("&Goto Page..."), QKeySequence(Qt::Key_F5));
    mnuTools[5] = add(mnuMain[MenuTools], QStringLiteral("mnuTools(5)"), dash);
    mnuTools[ToolsFeast] = add(mnuMain[MenuTools], QStringLiteral("mnuTools(6)"),
                               QStringLiteral("&Feast Preparation Wizard..."));

    mnuBookMark[BookMarkAdd] =
        add(mnuMain[MenuBookMark], QStringLiteral("mnuBookMark(0)"),
            QStringLiteral("&Add Bookmark"), QKeySequence(Qt::CTRL | Qt::Key_A));
    mnuBookMark[BookMarkEdit] = add(mnuMain[MenuBookMark], QStringLiteral("mnuBookMark(1)"),
                                    QStringLiteral("&Edit/Remove BookMarks"));
    mnuBookMark[BookMarkSeparator] =
        add(mnuMain[MenuBookMark], QStringLiteral("mnuBookMark(2)"), dash);
    // Every bookmark slot is created once and hidden. BuildBookmarkMenu later changes only text
    // and visibility, so the connections made in initNotes stay valid. The numbering starts at 1:
    // the slot at BookMarkFirstSlot reads "Bookmark 1 (free)".
    for (int i = BookMarkFirstSlot; i <= BookMarkLastSlot; ++i) {
        mnuBookMark[std::size_t(i)] =
            add(mnuMain[MenuBookMark], QStringLiteral("mnuBookMark(%1)").arg(i), QString());
        mnuBookMark[std::size_t(i)]->setVisible(false);
        mnuBookMark[std::size_t(i)]->setText(
            QStringLiteral("Bookmark %1 (free)").arg(i - BookMarkFirstSlot + 1));
    }

    mnuHelp[HelpOtherTitles] = add(mnuMain[MenuHelp], QStringLiteral("mnuHelp(2)"),
                                   QStringLiteral("Other Orvane Software you can get!"));
    mnuHelp[3] = add(mnuMain[MenuHelp], QStringLiteral("mnuHelp(3)"), dash);
    mnuHelp[HelpAbout] =
        add(mnuMain[MenuHelp], QStringLiteral("mnuHelp(4)"), QStringLiteral("&About..."));
}

// The widgets and actions must exist by now, since each connect needs a real sender. The handlers
// take the index by value, because the loop variable is gone when the signal arrives.
void frmMain::initConnections()
{
    initSearch();
    initNotes();
    initOutput();
    initOptions();
    initComfort();
    initStudy();
    for (int i = 0; i < FileItemCount; ++i)
        connect(mnuFile[std::size_t(i)], &QAction::triggered, this,
                [this, i] { mnuFile_Click(i); });
    for (int i = 0; i < ViewItemCount; ++i)
        connect(mnuView[std::size_t(i)], &QAction::triggered, this,
                [this, i] { mnuView_Click(i); });
    // Starting at ToolsOptions matters: initActions creates no entry for place 0, so there is no
    // action to connect there.
    for (int i = ToolsOptions; i < ToolsItemCount; ++i)
        connect(mnuTools[std::size_t(i)], &QAction::triggered, this,
                [this, i] { mnuTools_Click(i); });
    // The loop starts after Contents, which initComfort has already connected to showHelp.
    for (int i = HelpOtherTitles; i < HelpItemCount; ++i)
        connect(mnuHelp[std::size_t(i)], &QAction::triggered, this,
                [this, i] { mnuHelp_Click(i); });

    // With tracking off, a drag of the thumb reports sliderMoved all along and valueChanged only
    // on release. The two handlers thus separate following the thumb from really moving.
    connect(hsbMain, &QScrollBar::valueChanged, this, [this] { hsbMain_Change(); });
    connect(hsbMain, &QScrollBar::sliderMoved, this, [this] { hsbMain_Scroll(); });
    connect(cmbGoto, &QComboBox::activated, this, [this] { cmbGoto_Click(); });

    connect(txtNote, &QPlainTextEdit::textChanged, this, [this] {
        // Text put in while m_loadingNote is set comes from the program and not from the user, so
        // it must not count as an edit. Without a binding there is nowhere to write it.
        if (m_loadingNote || !m_noteBinding)
            return;
        // The text is fetched when it is written, not at every key of a long note; and the
        // timer is not restarted, so that an edit reaches the file while the user types on.
        // It runs short of the delay by what a write of this note takes, so that the edit is
        // in the file, not just on its way, when the delay is up.
        m_noteBinding->boxEdited([this] { return txtNote->text(); });
        // With edits at 0, 700 and 1500 ms only the first starts the timer, so a single flush at
        // about 2000 ms covers all three. The next edit after that starts it again.
        if (!m_noteTimer->isActive())
            m_noteTimer->start(m_noteBinding->writeDelay(kNoteSaveDelayMs));
    });
    connect(txtNote, &TextBox::mouseMoved, this, [this] { txtNote_EmptyNoteRule(); });
    connect(txtNote, &TextBox::focusLost, this, [this] { txtNote_EmptyNoteRule(); });
    // The binding is tested again because it may have gone between the start of the timer and its
    // end.
    connect(m_noteTimer, &QTimer::timeout, this, [this] {
        if (m_noteBinding)
            m_noteBinding->flush();
    });
}

// Text search, query and headers index

namespace {

// Key down in the search box: Enter presses Next, and every key then drops the page's
// highlight while keeping its caret, so the next Next goes on from there.
class FindKeys final : public QObject
{
public:
    // The main window is the parent and deletes the filter, so the reference it holds needs no
    // owner of its own.
    explicit FindKeys(frmMain& main) : QObject(&main), m_main(main) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* e = static_cast<QKeyEvent*>(event);
        const int key = e->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // Shift+Enter is tested first, since the plain Enter branch would match it as well.
        if (enter && (e->modifiers() & Qt::ShiftModifier))
            m_main.showFindAll();
        else if (enter)
            m_main.cmdFind_Click(frmMain::FindNext);
        // This comes after the search call, so the caret that is kept is the one the search has
        // just left and not the one from before it.
        m_main.txtMain->setSel(m_main.txtMain->selStart(), 0);
        return enter; // Enter is used up here: no default button takes it as well
    }

private:
    frmMain& m_main;
};

} // namespace

void frmMain::initSearch()
{
    for (int i = 0; i < FindButtonCount; ++i)
        connect(cmdFind[std::size_t(i)], &QPushButton::clicked, this,
                [this, i] { cmdFind_Click(i); });
    for (int i = 0; i < QueryButtonCount; ++i)
        connect(cmdQuery[std::size_t(i)], &QPushButton::clicked, this,
                [this, i] { cmdQuery_Click(i); });
    connect(cmdGoTo, &QPushButton::clicked, this, [this] { showHeaders(); });
    // The filter sits on the search box alone, so Enter keeps its normal meaning in the note box
    // and elsewhere.
    txtFind->installEventFilter(new FindKeys(*this));
    mnuView[ViewHeaders]->setEnabled(true);
}

// Notes, bookmarks and the note search

void frmMain::initNotes()
{
    for (int i = 0; i < BookMarkItemCount; ++i) {
        if (i != BookMarkSeparator)
            connect(mnuBookMark[std::size_t(i)], &QAction::triggered, this,
                    [this, i] { mnuBookMark_Click(i); });
    }
}

// Printing, export, copy and the temporary window

void frmMain::initOutput()
{
    connect(mnuEdit[EditCopy], &QAction::triggered, this, [this] { mnuEdit_Click(EditCopy); });
}

// Display options and the view menus

void frmMain::initOptions()
{
    // Font sizes are passed on as an index from 0, whereas the loop below passes the number of
    // sections itself and so starts at 1.
    for (int i = 0; i < int(mnuFont.size()); ++i)
        connect(mnuFont[std::size_t(i)], &QAction::triggered, this,
                [this, i] { mnuFont_Click(i); });
    for (int n = 1; n <= kMaxSectionsPerPage; ++n)
        connect(mnuPara[std::size_t(n)], &QAction::triggered, this,
                [this, n] { mnuPara_Click(n); });
}

// Reading comfort: zoom, the search box from anywhere, whole pages, the marks on the page and
// the help window

namespace {

// The window's Ctrl shortcuts (the menus' and the comfort keys) act wherever the focus is in
// the main window, also inside an editor that would keep Ctrl+C or Ctrl+X for itself; Ctrl+wheel
// over the page or note box zooms instead of scrolling. Made once every action has its
// shortcuts.
class ComfortEvents final : public QObject
{
public:
    // Collects the Ctrl shortcuts of all actions below the main window, menus included. Only
    // sequences of one key combination are taken, because they are compared with a single key
    // press. Ctrl+C and Ctrl+PageDown get in, while F5 and Shift+F1 do not. The list is a copy: an
    // action added or given a new key later is not in it.
    explicit ComfortEvents(frmMain& main) : QObject(&main), m_main(main)
    {
        for (const QAction* action : main.findChildren<QAction*>())
            for (const QKeySequence& key : action->shortcuts())
                if (key.count() == 1 && (key[0].keyboardModifiers() & Qt::ControlModifier))
                    m_ctrlKeys.append(key);
    }

    // A key of the keypad counts as the same key of the main keyboard.
    bool isWindowShortcut(const QKeyEvent& e) const
    {
        // Ctrl with the keypad's plus arrives with both the Control and the Keypad modifier.
        // Clearing the second leaves Ctrl+Plus, which is in the list through actZoomIn.
        const Qt::KeyboardModifiers mods = e.modifiers() & ~Qt::KeypadModifier;
        return m_ctrlKeys.contains(QKeySequence(QKeyCombination(mods, Qt::Key(e.key()))));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Before a shortcut runs, Qt asks the focused widget with this event whether it wants the
        // key for itself. A text editor would accept Ctrl+C here and the menu action would not
        // run. Ignoring the event and returning true keeps the editor from answering, so the key
        // goes on to the window's shortcut.
        if (event->type() == QEvent::ShortcutOverride) {
            auto* e = static_cast<QKeyEvent*>(event);
            auto* w = qobject_cast<QWidget*>(watched);
            // The window test leaves dialogs alone: an edit field in one of them keeps Ctrl+C and
            // Ctrl+X for its own text.
            if (w && w->window() == &m_main && isWindowShortcut(*e)) {
                e->ignore();
                return true;
            }
        } else if (event->type() == QEvent::Wheel) {
            auto* e = static_cast<QWheelEvent*>(event);
            if (e->modifiers() & Qt::ControlModifier) {
                m_main.wheelZoom(e->angleDelta().y());
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    frmMain& m_main;
    QList<QKeySequence> m_ctrlKeys;
};

} // namespace

void frmMain::initComfort()
{
    // These actions are in no menu, so addAction is what ties them to the window; without it their
    // shortcuts would never fire.
    auto windowAction = [this](const char* name, const QList<QKeySequence>& keys) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        return a;
    };
    // Zooming in needs several keys because on many layouts plus is typed as Shift with the equals
    // key. Ctrl+Equal covers pressing it without Shift, and the last sequence covers pressing it
    // with Shift.
    actZoomIn = windowAction("actZoomIn", {QKeySequence(Qt::CTRL | Qt::Key_Plus),
                                           QKeySequence(Qt::CTRL | Qt::Key_Equal),
                                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus)});
    actZoomOut = windowAction("actZoomOut", {QKeySequence(Qt::CTRL | Qt::Key_Minus)});
    actZoomReset = windowAction("actZoomReset", {QKeySequence(Qt::CTRL | Qt::Key_0)});
    actFindBox = windowAction("actFindBox", {QKeySequence(Qt::CTRL | Qt::Key_F)});
    actNextPage = windowAction("actNextPage", {QKeySequence(Qt::CTRL | Qt::Key_PageDown)});
    actPrevPage = windowAction("actPrevPage", {QKeySequence(Qt::CTRL | Qt::Key_PageUp)});
    connect(actZoomIn, &QAction::triggered, this, [this] { zoom(ZoomStep::In); });
    connect(actZoomOut, &QAction::triggered, this, [this] { zoom(ZoomStep::Out); });
    connect(actZoomReset, &QAction::triggered, this, [this] { zoom(ZoomStep::Reset); });
    connect(actFindBox, &QAction::triggered, this, [this] { focusSearchBox(); });
    connect(actNextPage, &QAction::triggered, this, [this] { moveWholePage(true); });
    connect(actPrevPage, &QAction::triggered, this, [this] { moveWholePage(false); });

    // The Help menu's free first places: the help itself, then a separator.
    QMenu* help = mnuMain[MenuHelp];
    mnuHelp[HelpContents] = new QAction(QStringLiteral("&Contents"), help);
    mnuHelp[HelpContents]->setObjectName(QStringLiteral("mnuHelp(0)"));
    mnuHelp[HelpContents]->setShortcut(QKeySequence(Qt::Key_F1));
    mnuHelp[HelpContents]->setShortcutContext(Qt::WindowShortcut);
    // Both inserts go before the same entry, so their order counts: Contents first, then the
    // separator between it and the entry. Swapping them would put the separator at the top of the
    // menu.
    help->insertAction(mnuHelp[HelpOtherTitles], mnuHelp[HelpContents]);
    mnuHelp[1] = help->insertSeparator(mnuHelp[HelpOtherTitles]);
    mnuHelp[1]->setObjectName(QStringLiteral("mnuHelp(1)"));
    connect(mnuHelp[HelpContents], &QAction::triggered, this, [this] { showHelp(); });

    // This has to follow the creation of the actions above, since the constructor copies their
    // shortcuts.
    auto* events = new ComfortEvents(*this);
    qApp->installEventFilter(events);
    for (TextBox* box : {txtMain, txtNote}) {
        box->viewport()->installEventFilter(events);
        box->verticalScrollBar()->installEventFilter(events);
    }
    // The marks depend on the search text and on the page text, so a change of either computes
    // them afresh. Setting them does not alter the page's text, so the second connection does not
    // trigger itself.
    connect(txtFind, &QLineEdit::textChanged, this, [this] { updatePageMarks(); });
    connect(txtMain, &QPlainTextEdit::textChanged, this, [this] { updatePageMarks(); });
}

} // namespace tessavel
