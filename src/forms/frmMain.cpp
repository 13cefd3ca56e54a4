#include "forms/frmMain.h"

#include "app/navigation.h"
#include "app/settings.h"
#include "app/twips.h"
#include "forms/accessibility.h"
#include "forms/accesskeys.h"
#include "forms/controls.h"
#include "forms/datacontrol.h"
#include "forms/dialogs.h"
#include "forms/frmAbout.h"
#include "forms/frmAddBookMark.h"
#include "forms/frmBookMark.h"
#include "forms/frmFeast.h"
#include "forms/frmGoto.h"
#include "forms/frmHeaders.h"
#include "forms/frmHelp.h"
#include "forms/frmNoteSearch.h"
#include "forms/frmQuery.h"
#include "forms/frmTempWindow.h"
#include "forms/frmoptions.h"
#include "notes/bookmarks.h"
#include "notes/notebinding.h"
#include "notes/rescue.h"
#include "options/displayoptions.h"
#include "options/markcolors.h"
#include "options/zoom.h"
#include "output/export.h"
#include "output/printing.h"
#include "output/savetext.h"
#include "output/textfile.h"
#include "platform/drivemap.h"
#include "platform/platform.h"
#include "reader/booklocator.h"
#include "reader/page.h"
#include "reader/sectionlist.h"
#include "search/find.h"
#include "search/pagemarks.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QListView>
#include <QDateTime>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

namespace tessavel {

namespace {

constexpr int kNoteSaveDelayMs = 2000;

QGroupBox* makeFrame(QWidget* parent, const char* name, const QString& caption, int left, int width)
{
    auto* f = new QGroupBox(caption, parent);
    f->setObjectName(QString::fromLatin1(name));
    placeTwips(f, left, 0, width, kFrameHeight);
    return f;
}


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

void frmMain::initView()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    famTextToLookFor = makeFrame(client, "famTextToLookFor", QStringLiteral("Text to look for"), 0, 3510);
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
    const struct { int index; const char* caption; int left; } finds[] = {
        {FindPrevious, "&Previous", 120}, {FindNext, "&Next", 960}, {FindFirst, "&First", 1800}, {FindLast, "&Last", 2640}};
    for (const auto& f : finds)
        cmdFind[std::size_t(f.index)] = makeButton(famTextToLookFor, QStringLiteral("cmdFind(%1)").arg(f.index),
                                                   QString::fromLatin1(f.caption), f.left, 600, 800, 375);

    famMove = makeFrame(client, "famMove", QStringLiteral("Moving between pages"), 3570, 3045);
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
    hsbMain->setTracking(false); // Change comes when the thumb is released, Scroll while it is dragged
    hsbMain->installEventFilter(this);

    famQuery = makeFrame(client, "famQuery", QStringLiteral("Query"), 6720, 1110);
    cmdQuery[QueryRun] = makeButton(famQuery, QStringLiteral("cmdQuery(0)"), QStringLiteral("&Query"), 130, 255, 855, 330);
    cmdQuery[QueryUndo] = makeButton(famQuery, QStringLiteral("cmdQuery(1)"), QStringLiteral("&UnQuery"), 135, 660, 855, 330);

    famGoTo = makeFrame(client, "famGoTo", QStringLiteral("To Section..."), 7920, 1215);
    cmbGoto = new QComboBox(famGoTo);
    cmbGoto->setAccessibleName(QStringLiteral("To Section..."));
    cmbGoto->setObjectName(QStringLiteral("cmbGoto"));
    cmbGoto->setEditable(false);
    placeTwips(cmbGoto, 120, 255, 990, 315);
    cmdGoTo = makeButton(famGoTo, QStringLiteral("cmdGoTo"), QStringLiteral("&Headers"), 90, 645, 975, 330);

    famHidden = new QWidget(client);
    famHidden->setObjectName(QStringLiteral("famHidden"));
    txtMain = new TextBox(famHidden);
    txtMain->setAccessibleName(QStringLiteral("Page"));
    txtMain->setObjectName(QStringLiteral("txtMain"));
    txtMain->setFont(controlFont(9.75));
    cmdBar = new QPushButton(QStringLiteral("Enter note here"), famHidden);
    cmdBar->setObjectName(QStringLiteral("cmdBar"));
    cmdBar->setFocusPolicy(Qt::NoFocus);
    cmdBar->setMouseTracking(true);
    cmdBar->installEventFilter(this);
    txtNote = new TextBox(famHidden);
    txtNote->setAccessibleName(QStringLiteral("Note"));
    txtNote->setObjectName(QStringLiteral("txtNote"));
    txtNote->setSplitsLongLines(true); // a note pasted as megabytes on one line stays typeable
    txtNote->setFont(controlFont(9.75));
    txtNote->setText(QStringLiteral("Enter Your Note Here\r\n"));

    cmdLocate = makeButton(client, QStringLiteral("cmdLocate"), QStringLiteral("LOCATE"), 0, 0, 1380, 330);
    cmdLocate->setFocusPolicy(Qt::NoFocus);
    cmdLocate->setVisible(false);

    m_noteTimer = new QTimer(this);
    m_noteTimer->setSingleShot(true);
    m_noteTimer->setInterval(kNoteSaveDelayMs);
}

void frmMain::initActions()
{
    QMenuBar* bar = menuBar();
    const char* menus[MainMenuCount] = {"&File", "&Edit", "&View", "&Tools", "&BookMark", "&Help"};
    for (int i = 0; i < MainMenuCount; ++i) {
        mnuMain[std::size_t(i)] = bar->addMenu(QString::fromLatin1(menus[i]));
        mnuMain[std::size_t(i)]->setObjectName(QStringLiteral("mnuMain(%1)").arg(i));
    }
    auto add = [](QMenu* menu, const QString& name, const QString& caption,
                  const QKeySequence& key = {}) {
        QAction* a = caption == QLatin1String("-") ? menu->addSeparator() : menu->addAction(caption);
        a->setObjectName(name);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        return a;
    };
    const QString dash = QStringLiteral("-");
    mnuFile[FilePrint] = add(mnuMain[MenuFile], QStringLiteral("mnuFile(0)"), QStringLiteral("&Print"), QKeySequence(Qt::CTRL | Qt::Key_P));
    mnuFile[1] = add(mnuMain[MenuFile], QStringLiteral("mnuFile(1)"), dash);
    mnuFile[FileExport] = add(mnuMain[MenuFile], QStringLiteral("mnuFile(2)"), QStringLiteral("&Export to Text File"), QKeySequence(Qt::CTRL | Qt::Key_T));
    mnuFile[3] = add(mnuMain[MenuFile], QStringLiteral("mnuFile(3)"), dash);
    mnuFile[FileExit] = add(mnuMain[MenuFile], QStringLiteral("mnuFile(4)"), QStringLiteral("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_X));

    mnuEdit[EditCopy] = add(mnuMain[MenuEdit], QStringLiteral("mnuEdit(0)"), QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));

    mnuView[ViewTempWindow] = add(mnuMain[MenuView], QStringLiteral("mnuView(0)"), QStringLiteral("&This text in new window..."), QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuView[ViewHeaders] = add(mnuMain[MenuView], QStringLiteral("mnuView(1)"), QStringLiteral("&Headers Index..."), QKeySequence(Qt::CTRL | Qt::Key_H));
    mnuView[ViewNoteWindow] = add(mnuMain[MenuView], QStringLiteral("mnuView(2)"), QStringLiteral("&Note Window"));
    mnuView[ViewNoteWindow]->setCheckable(true);
    mnuView[3] = add(mnuMain[MenuView], QStringLiteral("mnuView(3)"), dash);
    QMenu* paraMenu = mnuMain[MenuView]->addMenu(QStringLiteral("&Sections per page"));
    paraMenu->setObjectName(QStringLiteral("mnuViewSections"));
    mnuView[ViewSections] = paraMenu->menuAction();
    mnuView[ViewSections]->setObjectName(QStringLiteral("mnuView(4)"));
    for (int n = 1; n <= kMaxSectionsPerPage; ++n) {
        const int fkey = n == 10 ? Qt::Key_F11 : Qt::Key_F1 + (n - 1);
        mnuPara[std::size_t(n)] = add(paraMenu, QStringLiteral("mnuPara(%1)").arg(n), QString::number(n),
                                      QKeySequence(Qt::SHIFT | fkey));
        mnuPara[std::size_t(n)]->setCheckable(true);
    }
    QMenu* fontMenu = mnuMain[MenuView]->addMenu(QStringLiteral("&Font Size"));
    fontMenu->setObjectName(QStringLiteral("mnuViewFontSize"));
    mnuView[ViewFontSize] = fontMenu->menuAction();
    mnuView[ViewFontSize]->setObjectName(QStringLiteral("mnuView(5)"));
    const char* fonts[] = {"&Small", "&Medium", "&Large", "&Extra Large", "&Really too large"};
    for (int i = 0; i < int(mnuFont.size()); ++i) {
        mnuFont[std::size_t(i)] = add(fontMenu, QStringLiteral("mnuFont(%1)").arg(i), QString::fromLatin1(fonts[i]));
        mnuFont[std::size_t(i)]->setCheckable(true);
    }

    mnuTools[ToolsOptions] = add(mnuMain[MenuTools], QStringLiteral("mnuTools(1)"), QStringLiteral("&Options..."), QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuTools[2] = add(mnuMain[MenuTools], QStringLiteral("mnuTools(2)"), dash);
    mnuTools[ToolsFindNote] = add(mnuMain[MenuTools], QStringLiteral("mnuTools(3)"), QStringLiteral("&Find Your Note..."), QKeySequence(Qt::CTRL | Qt::Key_Y));
    mnuTools[ToolsGoto] = add(mnuMain[MenuTools], QStringLiteral("mnuTools(4)"), QStringLiteral("&Goto Page..."), QKeySequence(Qt::Key_F5));
    mnuTools[5] = add(mnuMain[MenuTools], QStringLiteral("mnuTools(5)"), dash);
    mnuTools[ToolsFeast] = add(mnuMain[MenuTools], QStringLiteral("mnuTools(6)"), QStringLiteral("&Feast Preparation Wizard..."));

    mnuBookMark[BookMarkAdd] = add(mnuMain[MenuBookMark], QStringLiteral("mnuBookMark(0)"), QStringLiteral("&Add Bookmark"), QKeySequence(Qt::CTRL | Qt::Key_A));
    mnuBookMark[BookMarkEdit] = add(mnuMain[MenuBookMark], QStringLiteral("mnuBookMark(1)"), QStringLiteral("&Edit/Remove BookMarks"));
    mnuBookMark[2] = add(mnuMain[MenuBookMark], QStringLiteral("mnuBookMark(2)"), dash);
    for (int i = BookMarkFirstSlot; i <= BookMarkLastSlot; ++i) {
        mnuBookMark[std::size_t(i)] = add(mnuMain[MenuBookMark], QStringLiteral("mnuBookMark(%1)").arg(i), QString());
        mnuBookMark[std::size_t(i)]->setVisible(false);
        mnuBookMark[std::size_t(i)]->setText(QStringLiteral("Bookmark %1 (free)").arg(i - BookMarkFirstSlot + 1));
    }

    mnuHelp[HelpOtherTitles] = add(mnuMain[MenuHelp], QStringLiteral("mnuHelp(2)"), QStringLiteral("Other Orvane Software you can get!"));
    mnuHelp[3] = add(mnuMain[MenuHelp], QStringLiteral("mnuHelp(3)"), dash);
    mnuHelp[HelpAbout] = add(mnuMain[MenuHelp], QStringLiteral("mnuHelp(4)"), QStringLiteral("&About..."));

}

void frmMain::initConnections()
{
    initSearch();
    initNotes();
    initOutput();
    initOptions();
    initFeast();
    initComfort();
    for (int i = 0; i < FileItemCount; ++i)
        connect(mnuFile[std::size_t(i)], &QAction::triggered, this, [this, i] { mnuFile_Click(i); });
    for (int i = 0; i < ViewItemCount; ++i)
        connect(mnuView[std::size_t(i)], &QAction::triggered, this, [this, i] { mnuView_Click(i); });
    for (int i = ToolsOptions; i < ToolsItemCount; ++i)
        connect(mnuTools[std::size_t(i)], &QAction::triggered, this, [this, i] { mnuTools_Click(i); });
    for (int i = HelpOtherTitles; i < HelpItemCount; ++i)
        connect(mnuHelp[std::size_t(i)], &QAction::triggered, this, [this, i] { mnuHelp_Click(i); });

    connect(hsbMain, &QScrollBar::valueChanged, this, [this] { hsbMain_Change(); });
    connect(hsbMain, &QScrollBar::sliderMoved, this, [this] { hsbMain_Scroll(); });
    connect(cmbGoto, &QComboBox::activated, this, [this] { cmbGoto_Click(); });

    connect(txtNote, &QPlainTextEdit::textChanged, this, [this] {
        if (m_loadingNote || !m_noteBinding)
            return;
        // The text is fetched when it is written, not at every key of a long note; and the
        // timer is not restarted, so that an edit reaches the file while the user types on.
        m_noteBinding->boxEdited([this] { return txtNote->text(); });
        if (!m_noteTimer->isActive())
            m_noteTimer->start();
    });
    connect(txtNote, &TextBox::mouseMoved, this, [this] { txtNote_EmptyNoteRule(); });
    connect(txtNote, &TextBox::focusLost, this, [this] { txtNote_EmptyNoteRule(); });
    connect(m_noteTimer, &QTimer::timeout, this, [this] {
        if (m_noteBinding)
            m_noteBinding->flush();
    });

    // Menu shortcuts act wherever the focus is in this window, also inside an editor that
    // would otherwise keep Ctrl+C or Ctrl+X for itself.
    qApp->installEventFilter(this);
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
    const QString which = section.trimmed().isEmpty() ? QStringLiteral("a section")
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
    setWindowTitle(pageCaption(fieldText(m_records.field(u"roman")), firstPage, lastPage, m_state.gInQuery));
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
    auto place = [](QWidget* w, const TwipsRect& r) { placeTwips(w, r.left, r.top, r.width, r.height); };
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
        dragNoteHeight(m_layout.famHidden.height, m_layout.txtMain.top, m_layout.cmdBar.top), -32768, 32767));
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


// ---------------------------------------------------------------------------------------------
// Text search, query and headers index

namespace {

// Key down in the search box: Enter presses Next, and every key then drops the page's
// highlight while keeping its caret, so the next Next goes on from there.
class FindKeys final : public QObject
{
public:
    explicit FindKeys(frmMain& main) : QObject(&main), m_main(main) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (enter)
            m_main.cmdFind_Click(frmMain::FindNext);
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
    connect(cmdGoTo, &QPushButton::clicked, this, [this] { ShowHeaders(); });
    txtFind->installEventFilter(new FindKeys(*this));
    mnuView[ViewHeaders]->setEnabled(true);
}

void frmMain::cmdFind_Click(int index)
{
    const bool wholeWord = optFind[0]->isChecked();
    txtFind->setText(trimBlanks(txtFind->text()));
    const QString search = searchTextFor(txtFind->text(), wholeWord);
    if (wholeWord)
        txtFind->setText(search);
    if (isBlankSearch(search)) {
        m_platform.showMessage(QStringLiteral("Please enter some text to first look for."), kTitle,
                               MsgIcon::Information);
        return;
    }
    const Bookmark start = m_records.bookmark();
    txtMain->setFocus();
    const Condition condition = Condition::bodyContains(search);
    switch (index) {
    case FindNext:
        if (FindInPage(search))
            return;
        m_records.findNext(condition);
        break;
    case FindPrevious:
        m_records.findPrevious(condition);
        break;
    case FindFirst:
        m_records.findFirst(condition);
        break;
    case FindLast:
        m_records.findLast(condition);
        break;
    default:
        return;
    }
    if (m_records.noMatch()) {
        m_records.setBookmark(start);
        m_platform.showMessage(
            QStringLiteral("There were no more paragraphs found containing your search text."),
            kAppTitle, MsgIcon::Information);
        return;
    }
    const qsizetype at = foundSelectionStart(txtMain->text(), search);
    if (at > 0) {
        txtMain->setFocus();
        txtMain->setSel(at, search.size());
    }
}

bool frmMain::FindInPage(const QString& searchText)
{
    const qsizetype at = findInPageIndex(txtMain->text(), txtMain->selStart(), searchText);
    if (at < 0)
        return false;
    txtMain->setSel(at, searchText.size());
    txtMain->setFocus();
    return true;
}

void frmMain::cmdQuery_Click(int index)
{
    if (index == QueryRun) {
        showOrCreate(m_queryDialog, [this] {
            QueryActions actions;
            actions.showHeaders = [this] { ShowHeaders(); };
            actions.showPage = [this] {
                show();
                repaint();
                ShowPage();
            };
            actions.backToMain = [this] {
                show();
                activateWindow();
                setFocus();
            };
            return new frmQuery(m_state, m_platform, m_records, *txtFind, std::move(actions), this);
        });
    } else if (index == QueryUndo) {
        m_state.gInQuery = false;
        m_records.setRecordSource(RecordSource::table());
        m_records.refresh();
    }
}

void frmMain::ShowHeaders()
{
    if (!m_headers || !m_headers->isVisible()) // a closed one is on its way out
        m_headers = new frmHeaders(m_state, m_platform, m_records, this);
    bringToFront(m_headers);
}

frmHeaders* frmMain::headersDialog() const
{
    return m_headers.data();
}

frmQuery* frmMain::queryDialog() const
{
    return m_queryDialog.data();
}

// ---------------------------------------------------------------------------------------------
// Notes, bookmarks and the note search

void frmMain::initNotes()
{
    for (int i = 0; i < BookMarkItemCount; ++i) {
        if (i != 2) // the separator
            connect(mnuBookMark[std::size_t(i)], &QAction::triggered, this,
                    [this, i] { mnuBookMark_Click(i); });
    }
}

void frmMain::ShowNoteSearch()
{
    showOrCreate(m_noteSearch, [this] {
        return new frmNoteSearch(m_platform, m_records, *txtNote,
                                 [this] { return noteBoxCanTakeFocus(); }, this);
    });
}

bool frmMain::noteBoxCanTakeFocus() const
{
    return isTrue(m_state.gSettings.ViewNote) && txtNote->isVisible() && txtNote->isEnabled();
}

frmNoteSearch* frmMain::noteSearchDialog() const
{
    return m_noteSearch.data();
}

frmAddBookMark* frmMain::addBookmarkDialog() const
{
    return m_addBookmark.data();
}

frmBookMark* frmMain::bookmarkDialog() const
{
    return m_bookmarks.data();
}

void frmMain::BuildBookmarkMenu()
{
    for (int i = BookMarkFirstSlot; i <= BookMarkLastSlot; ++i) {
        // Hidden, but still listed to assistive technology: never a nameless entry.
        mnuBookMark[std::size_t(i)]->setText(QStringLiteral("Bookmark %1 (free)").arg(i - BookMarkFirstSlot + 1));
        mnuBookMark[std::size_t(i)]->setVisible(false);
    }
    for (int k = 0; k < kBookmarks; ++k) {
        if (m_state.gBookmarkText[std::size_t(k)].isEmpty())
            continue;
        QAction* entry = mnuBookMark[std::size_t(k + BookMarkFirstSlot)];
        entry->setText(bookmarkMenuCaption(m_state, k));
        entry->setVisible(true);
    }
}

void frmMain::mnuBookMark_Click(int index)
{
    const auto changed = [this] {
        BuildBookmarkMenu();
        settingsChanged();
    };
    if (index == BookMarkAdd) {
        showOrCreate(m_addBookmark, [&] {
            return new frmAddBookMark(m_state, m_platform, m_records, changed, this);
        });
    } else if (index == BookMarkEdit) {
        showOrCreate(m_bookmarks,
                     [&] { return new frmBookMark(m_state, m_platform, changed, this); });
    } else if (index >= BookMarkFirstSlot && index <= BookMarkLastSlot) {
        // A key that is not a number selects nothing, and the failed find is reported as any is.
        m_records.findFirst(
            bookmarkJumpCondition(m_state.gBookmarkID[std::size_t(index - BookMarkFirstSlot)]));
    }
}

// ---------------------------------------------------------------------------------------------
// Printing, export, copy and the temporary window

void frmMain::initOutput()
{
    connect(mnuEdit[EditCopy], &QAction::triggered, this, [this] { mnuEdit_Click(EditCopy); });
}

void frmMain::PrintPage()
{
    // The printer dialog; cancelling it ends the action without a word.
    const std::unique_ptr<PrintTarget> printer = m_platform.choosePrinter();
    if (!printer)
        return;
    const QString text = printPageText(txtMain->text(), fieldText(m_records.field(u"page")));
    PrintJob job(*printer);
    // A failing printer ends the action as silently as a cancel: the print system reports it.
    PrintText(job, text);
    job.finish();
}

void frmMain::ExportPage()
{
    saveTextFile(m_platform, {exportSaveRequest(), QStringLiteral("The page"),
                              exportText(windowTitle(), txtMain->text(), txtNote->text())});
}

void frmMain::ShowTempWindow()
{
    // Never more than one: a new opening shows the current page.
    if (m_tempWindow) {
        m_tempWindow->close();
        delete m_tempWindow.data();
    }
    m_tempWindow = new frmTempWindow(m_state.gSettings, txtMain->text(), m_platform, this);
    bringToFront(m_tempWindow);
}

frmTempWindow* frmMain::tempWindow() const
{
    return m_tempWindow.data();
}

void frmMain::mnuEdit_Click(int index)
{
    if (index == EditCopy)
        CopySelection();
}

void frmMain::CopySelection()
{
    // Always the page box's selection, whichever box has the focus.
    if (txtMain->selLength() < 2) {
        m_platform.showMessage(QStringLiteral("Please highlight some text first"), kTitle,
                               MsgIcon::Information);
        return;
    }
    m_platform.setClipboardText(txtMain->selText());
}

// ---------------------------------------------------------------------------------------------
// Display options and the view menus

void frmMain::initOptions()
{
    for (int i = 0; i < int(mnuFont.size()); ++i)
        connect(mnuFont[std::size_t(i)], &QAction::triggered, this, [this, i] { mnuFont_Click(i); });
    for (int n = 1; n <= kMaxSectionsPerPage; ++n)
        connect(mnuPara[std::size_t(n)], &QAction::triggered, this, [this, n] { mnuPara_Click(n); });
}

void frmMain::ShowOptions()
{
    // Opening again starts from the settings in force, never from a half-edited copy.
    if (m_options) {
        m_options->close();
        delete m_options.data();
    }
    m_options = new frmoptions(
        m_state, m_platform,
        [this] {
            ApplyDisplayFont();
            const int per = m_state.gSettings.ParagraphsPerPage;
            for (int n = 1; n <= kMaxSectionsPerPage; ++n)
                mnuPara[std::size_t(n)]->setChecked(n == per);
            settingsChanged();
        },
        this);
    bringToFront(m_options);
}

frmoptions* frmMain::optionsDialog() const
{
    return m_options.data();
}

void frmMain::ApplyDisplayFont()
{
    ApplyDisplaySettingsToBoxes();
    ShowPage();
}

void frmMain::mnuFont_Click(int index)
{
    for (QAction* a : mnuFont)
        a->setChecked(false);
    applyFontPreset(m_state.gSettings, index);
    mnuFont[std::size_t(index)]->setChecked(true);
    ApplyDisplayFont();
    settingsChanged();
}

void frmMain::settingsChanged()
{
    StoreSettings(m_state, m_platform, this);
}

void frmMain::mnuPara_Click(int index)
{
    m_state.gInhibitGoto = true;
    for (int n = 1; n <= kMaxSectionsPerPage; ++n)
        mnuPara[std::size_t(n)]->setChecked(false);
    setSectionsPerPage(m_state.gSettings, index);
    mnuPara[std::size_t(index)]->setChecked(true);
    ApplyDisplayFont();
    m_state.gInhibitGoto = false;
    settingsChanged();
}

// ---------------------------------------------------------------------------------------------
// The Feast preparation wizard

void frmMain::initFeast()
{
    mnuTools[ToolsFeast]->setEnabled(true);
}

void frmMain::ShowFeast()
{
    // An open wizard is brought to the front as it is, at its current step.
    if (m_feast) {
        bringToFront(m_feast);
        return;
    }
    m_feast = new frmFeast(m_state, m_platform, m_platform.localPath(datMain->databaseName()), this);
    m_feast->show();
    m_feast->activateWindow();
}

frmFeast* frmMain::feastWizard() const
{
    return m_feast.data();
}

// ---------------------------------------------------------------------------------------------
// Reading comfort: zoom, the search box from anywhere, whole pages, the marks on the page and
// the help window

namespace {

// The comfort keys act wherever the focus is in the main window, also inside an editor that
// would keep a Ctrl key for itself; Ctrl+wheel over the page or note box zooms instead of
// scrolling.
class ComfortEvents final : public QObject
{
public:
    explicit ComfortEvents(frmMain& main) : QObject(&main), m_main(main) {}

    static bool isComfortKey(const QKeyEvent& e)
    {
        Qt::KeyboardModifiers mods = e.modifiers() & ~Qt::KeypadModifier;
        if (e.key() == Qt::Key_Plus)
            mods &= ~Qt::ShiftModifier; // plus is a shifted key on many keyboards
        if (mods != Qt::ControlModifier)
            return false;
        switch (e.key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
        case Qt::Key_Minus:
        case Qt::Key_0:
        case Qt::Key_F:
        case Qt::Key_PageDown:
        case Qt::Key_PageUp:
            return true;
        default:
            return false;
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride) {
            auto* e = static_cast<QKeyEvent*>(event);
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && w->window() == &m_main && isComfortKey(*e)) {
                e->ignore();
                return true;
            }
        } else if (event->type() == QEvent::Wheel) {
            auto* e = static_cast<QWheelEvent*>(event);
            if (e->modifiers() & Qt::ControlModifier) {
                m_main.WheelZoom(e->angleDelta().y());
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    frmMain& m_main;
};

} // namespace

void frmMain::initComfort()
{
    auto windowAction = [this](const char* name, const QList<QKeySequence>& keys) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        return a;
    };
    actZoomIn = windowAction("actZoomIn", {QKeySequence(Qt::CTRL | Qt::Key_Plus),
                                           QKeySequence(Qt::CTRL | Qt::Key_Equal),
                                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus)});
    actZoomOut = windowAction("actZoomOut", {QKeySequence(Qt::CTRL | Qt::Key_Minus)});
    actZoomReset = windowAction("actZoomReset", {QKeySequence(Qt::CTRL | Qt::Key_0)});
    actFindBox = windowAction("actFindBox", {QKeySequence(Qt::CTRL | Qt::Key_F)});
    actNextPage = windowAction("actNextPage", {QKeySequence(Qt::CTRL | Qt::Key_PageDown)});
    actPrevPage = windowAction("actPrevPage", {QKeySequence(Qt::CTRL | Qt::Key_PageUp)});
    connect(actZoomIn, &QAction::triggered, this, [this] { Zoom(ZoomStep::In); });
    connect(actZoomOut, &QAction::triggered, this, [this] { Zoom(ZoomStep::Out); });
    connect(actZoomReset, &QAction::triggered, this, [this] { Zoom(ZoomStep::Reset); });
    connect(actFindBox, &QAction::triggered, this, [this] { FocusSearchBox(); });
    connect(actNextPage, &QAction::triggered, this, [this] { MoveWholePage(true); });
    connect(actPrevPage, &QAction::triggered, this, [this] { MoveWholePage(false); });

    // The Help menu's free first places: the help itself, then a separator.
    QMenu* help = mnuMain[MenuHelp];
    mnuHelp[HelpContents] = new QAction(QStringLiteral("&Contents"), help);
    mnuHelp[HelpContents]->setObjectName(QStringLiteral("mnuHelp(0)"));
    mnuHelp[HelpContents]->setShortcut(QKeySequence(Qt::Key_F1));
    mnuHelp[HelpContents]->setShortcutContext(Qt::WindowShortcut);
    help->insertAction(mnuHelp[HelpOtherTitles], mnuHelp[HelpContents]);
    mnuHelp[1] = help->insertSeparator(mnuHelp[HelpOtherTitles]);
    mnuHelp[1]->setObjectName(QStringLiteral("mnuHelp(1)"));
    connect(mnuHelp[HelpContents], &QAction::triggered, this, [this] { ShowHelp(); });

    auto* events = new ComfortEvents(*this);
    qApp->installEventFilter(events);
    for (TextBox* box : {txtMain, txtNote}) {
        box->viewport()->installEventFilter(events);
        box->verticalScrollBar()->installEventFilter(events);
    }
    connect(txtFind, &QLineEdit::textChanged, this, [this] { UpdatePageMarks(); });
    connect(txtMain, &QPlainTextEdit::textChanged, this, [this] { UpdatePageMarks(); });
}

void frmMain::Zoom(ZoomStep step)
{
    applyZoom(zoomedFontSize(m_state.gSettings.FontSize, step));
}

void frmMain::WheelZoom(int angleDelta)
{
    qint16 size = m_state.gSettings.FontSize;
    for (int steps = takeWheelSteps(m_wheelPending, angleDelta); steps != 0;
         steps += steps > 0 ? -1 : 1)
        size = zoomedFontSize(size, steps > 0 ? ZoomStep::In : ZoomStep::Out);
    applyZoom(size);
}

void frmMain::applyZoom(qint16 size)
{
    if (size == m_state.gSettings.FontSize)
        return; // at a limit: nothing to recompose
    // The Font Size menu's path; its check marks stay as they are, as after the Options dialog.
    m_state.gSettings.FontSize = size;
    // Zooming while writing a note or a search text leaves the focus there.
    QPointer<QWidget> focus = QApplication::focusWidget();
    ApplyDisplayFont();
    if (focus && focus->window() == this)
        focus->setFocus(Qt::OtherFocusReason);
}

void frmMain::FocusSearchBox()
{
    txtFind->setFocus(Qt::ShortcutFocusReason);
    txtFind->selectAll();
}

void frmMain::MoveWholePage(bool forward)
{
    const int from = m_records.position();
    const int to = pageStepPosition(from, m_records.recordCount(),
                                    m_state.gSettings.ParagraphsPerPage, forward);
    if (to < 0)
        return;
    // The steps before the last are not shown: one page appears, the one the move ends on.
    const int steps = std::abs(to - from);
    m_state.gBuildingIndex = true;
    for (int i = 1; i < steps; ++i)
        forward ? m_records.moveNext() : m_records.movePrevious();
    m_state.gBuildingIndex = false;
    forward ? m_records.moveNext() : m_records.movePrevious();
}

void frmMain::UpdatePageMarks()
{
    const QString page = txtMain->text();
    const QString find = txtFind->text();
    QList<QTextEdit::ExtraSelection> marks;
    const QList<qsizetype> starts = occurrenceStarts(page, find);
    if (!starts.isEmpty()) {
        // Both colours of a mark are set: the user's text colour may not read on it.
        const MarkColors colours = markColorsFor(m_state.gSettings.BackColor);
        QTextCharFormat format;
        format.setBackground(colorFromValue(colours.back));
        format.setForeground(colorFromValue(colours.text));
        marks.reserve(starts.size());
        for (const DocumentRange& r : documentRanges(page, starts, find.size())) {
            QTextEdit::ExtraSelection mark;
            mark.cursor = QTextCursor(txtMain->document());
            mark.cursor.setPosition(int(r.start));
            mark.cursor.setPosition(int(r.start + r.length), QTextCursor::KeepAnchor);
            mark.format = format;
            marks.append(mark);
        }
    }
    txtMain->setExtraSelections(marks);
}

void frmMain::ShowHelp()
{
    showOrCreate(m_help, [this] { return new frmHelp(this); });
}

frmHelp* frmMain::helpWindow() const
{
    return m_help.data();
}

} // namespace tessavel
