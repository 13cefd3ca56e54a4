#include "forms/frmMain.h"

#include "app/navigation.h"
#include "app/settings.h"
#include "app/twips.h"
#include "forms/controls.h"
#include "forms/datacontrol.h"
#include "forms/frmAbout.h"
#include "forms/frmFeast.h"
#include "forms/frmGoto.h"
#include "forms/frmPrint.h"
#include "forms/frmTempWindow.h"
#include "forms/frmoptions.h"
#include "forms/frmHeaders.h"
#include "forms/frmQuery.h"
#include "forms/frmAddBookMark.h"
#include "forms/frmBookMark.h"
#include "forms/frmNoteSearch.h"
#include "notes/bookmarks.h"
#include "notes/notebinding.h"
#include "options/displayoptions.h"
#include "output/export.h"
#include "platform/drivemap.h"
#include "output/textfile.h"
#include "platform/platform.h"
#include "reader/booklocator.h"
#include "reader/page.h"
#include "reader/sectionlist.h"
#include "search/find.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QListView>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>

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
    setWindowTitle(QStringLiteral("Orvane Lumiframe Product"));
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
    delete centralWidget();
    m_records.removeListener(this);
    m_noteBinding.reset();
}

void frmMain::initView()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    famTextToLookFor = makeFrame(client, "famTextToLookFor", QStringLiteral("Text to look for"), 0, 3510);
    txtFind = new QLineEdit(famTextToLookFor);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    placeTwips(txtFind, 120, 240, 2175, 285);
    optFind[0] = new QRadioButton(QStringLiteral("Whole Word"), famTextToLookFor);
    optFind[0]->setObjectName(QStringLiteral("optFind(0)"));
    placeTwips(optFind[0], 2280, 160, 1200, 195);
    optFind[1] = new QRadioButton(QStringLiteral("Any Part"), famTextToLookFor);
    optFind[1]->setObjectName(QStringLiteral("optFind(1)"));
    placeTwips(optFind[1], 2280, 360, 1200, 195);
    optFind[1]->setChecked(true);
    const struct { int index; const char* caption; int left; } finds[] = {
        {1, "&Previous", 120}, {0, "&Next", 960}, {2, "&First", 1800}, {3, "&Last", 2640}};
    for (const auto& f : finds)
        cmdFind[std::size_t(f.index)] = makeButton(famTextToLookFor, QStringLiteral("cmdFind(%1)").arg(f.index),
                                                   QString::fromLatin1(f.caption), f.left, 600, 800, 375);

    famMove = makeFrame(client, "famMove", QStringLiteral("Moving between pages"), 3570, 3045);
    datMain = new DataControl(m_records, famMove);
    datMain->setObjectName(QStringLiteral("datMain"));
    datMain->setCaption(QStringLiteral("Click to move around"));
    placeTwips(datMain, 120, 250, 2790, 300);
    hsbMain = new QScrollBar(Qt::Horizontal, famMove);
    hsbMain->setObjectName(QStringLiteral("hsbMain"));
    placeTwips(hsbMain, 120, 735, 2790, 255);
    hsbMain->setSingleStep(1);
    hsbMain->setPageStep(5);
    hsbMain->setTracking(false); // Change comes when the thumb is released, Scroll while it is dragged

    famQuery = makeFrame(client, "famQuery", QStringLiteral("Query"), 6720, 1110);
    cmdQuery[0] = makeButton(famQuery, QStringLiteral("cmdQuery(0)"), QStringLiteral("&Query"), 130, 255, 855, 330);
    cmdQuery[1] = makeButton(famQuery, QStringLiteral("cmdQuery(1)"), QStringLiteral("&UnQuery"), 135, 660, 855, 330);

    famGoTo = makeFrame(client, "famGoTo", QStringLiteral("To Section..."), 7920, 1215);
    cmbGoto = new QComboBox(famGoTo);
    cmbGoto->setObjectName(QStringLiteral("cmbGoto"));
    cmbGoto->setEditable(false);
    placeTwips(cmbGoto, 120, 255, 990, 315);
    cmdGoTo = makeButton(famGoTo, QStringLiteral("cmdGoTo"), QStringLiteral("&Headers"), 90, 645, 975, 330);

    famHidden = new QWidget(client);
    famHidden->setObjectName(QStringLiteral("famHidden"));
    txtMain = new TextBox(famHidden);
    txtMain->setObjectName(QStringLiteral("txtMain"));
    txtMain->setFont(fontOf(QStringLiteral("MS Sans Serif"), 9.75));
    cmdBar = new QPushButton(QStringLiteral("Enter note here"), famHidden);
    cmdBar->setObjectName(QStringLiteral("cmdBar"));
    cmdBar->setFocusPolicy(Qt::NoFocus);
    cmdBar->setMouseTracking(true);
    cmdBar->installEventFilter(this);
    txtNote = new TextBox(famHidden);
    txtNote->setObjectName(QStringLiteral("txtNote"));
    txtNote->setFont(fontOf(QStringLiteral("MS Sans Serif"), 9.75));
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
    const char* menus[6] = {"&File", "&Edit", "&View", "&Tools", "&BookMark", "&Help"};
    for (int i = 0; i < 6; ++i) {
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
    mnuFile[0] = add(mnuMain[0], QStringLiteral("mnuFile(0)"), QStringLiteral("&Print"), QKeySequence(Qt::CTRL | Qt::Key_P));
    mnuFile[1] = add(mnuMain[0], QStringLiteral("mnuFile(1)"), dash);
    mnuFile[2] = add(mnuMain[0], QStringLiteral("mnuFile(2)"), QStringLiteral("&Export to Text File"), QKeySequence(Qt::CTRL | Qt::Key_T));
    mnuFile[3] = add(mnuMain[0], QStringLiteral("mnuFile(3)"), dash);
    mnuFile[4] = add(mnuMain[0], QStringLiteral("mnuFile(4)"), QStringLiteral("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_X));

    mnuEdit[0] = add(mnuMain[1], QStringLiteral("mnuEdit(0)"), QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));

    mnuView[0] = add(mnuMain[2], QStringLiteral("mnuView(0)"), QStringLiteral("&This text in new window..."), QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuView[1] = add(mnuMain[2], QStringLiteral("mnuView(1)"), QStringLiteral("&Headers Index..."), QKeySequence(Qt::CTRL | Qt::Key_H));
    mnuView[2] = add(mnuMain[2], QStringLiteral("mnuView(2)"), QStringLiteral("&Note Window"));
    mnuView[2]->setCheckable(true);
    mnuView[3] = add(mnuMain[2], QStringLiteral("mnuView(3)"), dash);
    QMenu* paraMenu = mnuMain[2]->addMenu(QStringLiteral("&Sections per page"));
    paraMenu->setObjectName(QStringLiteral("mnuViewSections"));
    mnuView[4] = paraMenu->menuAction();
    mnuView[4]->setObjectName(QStringLiteral("mnuView(4)"));
    for (int n = 1; n <= 10; ++n) {
        const int fkey = n == 10 ? Qt::Key_F11 : Qt::Key_F1 + (n - 1);
        mnuPara[std::size_t(n)] = add(paraMenu, QStringLiteral("mnuPara(%1)").arg(n), QString::number(n),
                                      QKeySequence(Qt::SHIFT | fkey));
        mnuPara[std::size_t(n)]->setCheckable(true);
    }
    QMenu* fontMenu = mnuMain[2]->addMenu(QStringLiteral("&Font Size"));
    fontMenu->setObjectName(QStringLiteral("mnuViewFontSize"));
    mnuView[5] = fontMenu->menuAction();
    mnuView[5]->setObjectName(QStringLiteral("mnuView(5)"));
    const char* fonts[5] = {"&Small", "&Medium", "&Large", "&Extra Large", "&Really too large"};
    for (int i = 0; i < 5; ++i) {
        mnuFont[std::size_t(i)] = add(fontMenu, QStringLiteral("mnuFont(%1)").arg(i), QString::fromLatin1(fonts[i]));
        mnuFont[std::size_t(i)]->setCheckable(true);
    }

    mnuTools[1] = add(mnuMain[3], QStringLiteral("mnuTools(1)"), QStringLiteral("&Options..."), QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuTools[2] = add(mnuMain[3], QStringLiteral("mnuTools(2)"), dash);
    mnuTools[3] = add(mnuMain[3], QStringLiteral("mnuTools(3)"), QStringLiteral("&Find Your Note..."), QKeySequence(Qt::CTRL | Qt::Key_Y));
    mnuTools[4] = add(mnuMain[3], QStringLiteral("mnuTools(4)"), QStringLiteral("&Goto Page..."), QKeySequence(Qt::Key_F5));
    mnuTools[5] = add(mnuMain[3], QStringLiteral("mnuTools(5)"), dash);
    mnuTools[6] = add(mnuMain[3], QStringLiteral("mnuTools(6)"), QStringLiteral("&Feast Preparation Wizard..."));

    mnuBookMark[0] = add(mnuMain[4], QStringLiteral("mnuBookMark(0)"), QStringLiteral("&Add Bookmark"), QKeySequence(Qt::CTRL | Qt::Key_A));
    mnuBookMark[1] = add(mnuMain[4], QStringLiteral("mnuBookMark(1)"), QStringLiteral("&Edit/Remove BookMarks"));
    mnuBookMark[2] = add(mnuMain[4], QStringLiteral("mnuBookMark(2)"), dash);
    for (int i = 3; i <= 11; ++i) {
        mnuBookMark[std::size_t(i)] = add(mnuMain[4], QStringLiteral("mnuBookMark(%1)").arg(i), QString());
        mnuBookMark[std::size_t(i)]->setVisible(false);
    }

    mnuHelp[2] = add(mnuMain[5], QStringLiteral("mnuHelp(2)"), QStringLiteral("Other Orvane Software you can get!"));
    mnuHelp[3] = add(mnuMain[5], QStringLiteral("mnuHelp(3)"), dash);
    mnuHelp[4] = add(mnuMain[5], QStringLiteral("mnuHelp(4)"), QStringLiteral("&About..."));

}

void frmMain::initConnections()
{
    initSearch();
    initNotes();
    initOutput();
    initOptions();
    initFeast();
    for (int i = 0; i < 5; ++i)
        connect(mnuFile[std::size_t(i)], &QAction::triggered, this, [this, i] { mnuFile_Click(i); });
    for (int i = 0; i < 6; ++i)
        connect(mnuView[std::size_t(i)], &QAction::triggered, this, [this, i] { mnuView_Click(i); });
    for (int i = 1; i < 7; ++i)
        connect(mnuTools[std::size_t(i)], &QAction::triggered, this, [this, i] { mnuTools_Click(i); });
    for (int i = 2; i < 5; ++i)
        connect(mnuHelp[std::size_t(i)], &QAction::triggered, this, [this, i] { mnuHelp_Click(i); });

    connect(hsbMain, &QScrollBar::valueChanged, this, [this] { hsbMain_Change(); });
    connect(hsbMain, &QScrollBar::sliderMoved, this, [this] { hsbMain_Scroll(); });
    connect(cmbGoto, &QComboBox::activated, this, [this] { cmbGoto_Click(); });

    connect(txtNote, &QPlainTextEdit::textChanged, this, [this] {
        if (m_loadingNote || !m_noteBinding)
            return;
        m_noteBinding->boxEdited(txtNote->text());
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
    mnuView[2]->setChecked(isTrue(m_state.gSettings.ViewNote));
    BuildBookmarkMenu();
    {
        const QSignalBlocker block(hsbMain);
        hsbMain->setRange(1, kPages);
    }
    const int per = m_state.gSettings.ParagraphsPerPage;
    for (int n = 1; n <= 10; ++n)
        mnuPara[std::size_t(n)]->setChecked(n == per);
    const QSize screen = m_platform.screenSizeTwips();
    const WindowPlacement w = mainWindowPlacement(screen.width(), screen.height());
    resize(px(w.width), px(w.height));
    move(px(w.left), px(w.top)); // the frame, not the client area, goes to the corner
    ApplyDisplaySettingsToBoxes();
    return true;
}

bool frmMain::OpenBookDatabase()
{
    const std::optional<QString> place = locateBook(m_platform);
    if (!place || !m_platform.fileExists(*place)) {
        m_platform.showMessage(missingBookMessage(), kTitle, MsgIcon::Critical);
        return false;
    }
    QString program = *place;
    QString local = m_platform.localPath(program);
    if (!m_platform.canWrite(local))
        useOwnCopy(program, local);
    BookOpenError error;
    m_book = Book::open(local, &error);
    if (!m_book) {
        m_platform.showMessage(QStringLiteral("The book file %1 cannot be used.\r\n\r\n%2\r\n\r\n"
                                              "The file has not been changed. Replace it with a "
                                              "good copy of the book and start the program again.")
                                   .arg(local, error.detail),
                               kTitle, MsgIcon::Critical);
        return false;
    }
    if (!m_book->hasRow(0)) {
        m_platform.showMessage(QStringLiteral("The book file %1 holds no sections.\r\n\r\n"
                                              "Replace it with a good copy of the book and start "
                                              "the program again.")
                                   .arg(local),
                               kTitle, MsgIcon::Critical);
        m_book.reset();
        return false;
    }
    datMain->setDatabaseName(program);
    m_records.setBook(m_book.get());
    m_noteBinding = std::make_unique<NoteBinding>(
        m_records,
        [this](const QString& text) {
            m_loadingNote = true;
            txtNote->setText(text);
            m_loadingNote = false;
        },
        [this](const QString& section, const QString& reason) { noteSaveFailed(section, reason); });
    m_records.addListener(this);
    return true;
}

frmGoto* frmMain::gotoDialog() const
{
    return m_goto.data();
}

void frmMain::useOwnCopy(QString& program, QString& local)
{
    // Notes live in the book, so a book the user cannot write is copied once to the first of
    // the places, the user's own; later runs find that copy first.
    const QString ownProgram = bookPlaces().constFirst();
    const QString own = m_platform.localPath(ownProgram);
    if (own.isEmpty() || own == local)
        return;
    QDir().mkpath(QFileInfo(own).absolutePath());
    const QString partial = own + QStringLiteral(".copying");
    QFile::remove(partial);
    const bool copied = QFile::copy(local, partial) &&
                        QFile::setPermissions(partial, QFile::ReadOwner | QFile::WriteOwner |
                                                           QFile::ReadGroup | QFile::ReadOther) &&
                        QFile::rename(partial, own);
    if (!copied) {
        QFile::remove(partial);
        m_platform.showMessage(
            QStringLiteral("The book file %1 cannot be written, and no copy of it could be made at "
                           "%2.\r\n\r\nYou can read the book, but notes you write will not be saved.")
                .arg(local, own),
            kTitle, MsgIcon::Exclamation);
        return;
    }
    m_platform.showMessage(QStringLiteral("The book file %1 cannot be written, so your notes could "
                                          "not be kept in it.\r\n\r\nA copy of the book has been made "
                                          "for you at %2, and your notes are kept there from now on.")
                               .arg(local, own),
                           kTitle, MsgIcon::Information);
    program = ownProgram;
    local = own;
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
                       "again to save it whenever a note is saved and when you close the program.")
            .arg(which, reason),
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
    QApplication::setOverrideCursor(Qt::WaitCursor);
    txtMain->setText(QString());
    m_state.gBuildingIndex = true;
    const ComposedPage page = composePage(m_records, m_state.gSettings.ParagraphsPerPage);
    txtMain->setText(page.text);
    SetPageCaption(page.firstPage, page.lastPage);
    m_state.gBuildingIndex = false;
    QApplication::restoreOverrideCursor();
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
}

void frmMain::hsbMain_Change()
{
    cmdLocate->setVisible(false);
    m_state.gSeekingPage = true;
    if (!m_records.recordSource().isTable()) {
        m_platform.showMessage(QStringLiteral("Please press the UnQuery button to return all the "
                                              "paragraphs back before using this tool."),
                               kTitle, MsgIcon::Information);
        m_state.gSeekingPage = false;
        return;
    }
    seekPage(m_records, m_state, hsbMain->value());
    m_state.gSeekingPage = false;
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
    case 0:
        PrintPage();
        break;
    case 2:
        ExportPage();
        break;
    case 4:
        close();
        break;
    default:
        break;
    }
}

void frmMain::mnuView_Click(int index)
{
    if (index == 0)
        ShowTempWindow();
    else if (index == 1)
        ShowHeaders();
    else if (index == 2) {
        m_state.gSettings.ViewNote = isTrue(m_state.gSettings.ViewNote) ? 0 : kTrue;
        mnuView[2]->setChecked(isTrue(m_state.gSettings.ViewNote));
        Form_Resize();
    }
}

void frmMain::mnuTools_Click(int index)
{
    if (index == 1) {
        ShowOptions();
    } else if (index == 3) {
        if (!mnuView[2]->isChecked())
            mnuView_Click(2); // the note search needs the note pane
        ShowNoteSearch();
    } else if (index == 6) {
        ShowFeast();
    } else if (index == 4) {
        if (m_goto) {
            m_goto->show();
            m_goto->raise();
            m_goto->activateWindow();
            return;
        }
        m_goto = new frmGoto(m_state, m_platform, m_records, this);
        m_goto->show();
        m_goto->activateWindow();
    }
}

void frmMain::mnuHelp_Click(int index)
{
    if (index == 2) {
        m_platform.showMessage(
            QStringLiteral("Other titles of the Orvane Lumiframe family of study tools:\r\n\r\n"
                           "  - Tessavel: Study Tool (this program)\r\n"
                           "  - Companion readers for the other books of the collection\r\n"
                           "  - Feast and devotional programme planners\r\n\r\n"
                           "Ask the community that gave you this program for the titles near you."),
            kTitle, MsgIcon::Information);
    } else if (index == 4) {
        if (!m_about)
            m_about = new frmAbout(m_platform, this);
        m_about->show();
        m_about->raise();
        m_about->activateWindow();
    }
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
    if (m_noteBinding && m_noteBinding->boundRow() >= 0 && txtNote->text().isEmpty())
        txtNote->setText(QStringLiteral(" "));
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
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
    // the user's data folder, and one message names all of them.
    if (m_noteBinding && !m_noteBinding->flush(NoteBinding::Report::Quiet)) {
        const QString folder = m_platform.localPath(QStringLiteral("c:\\vornik"));
        const QString kept = QDir(folder).filePath(
            QStringLiteral("unsaved-notes-%1.txt")
                .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
        const bool rescued = QDir().mkpath(folder) &&
                             writeFileReplacing(kept, m_noteBinding->unsavedNotesText().toUtf8());
        const QString list = m_noteBinding->unsavedSummary().join(QStringLiteral("\r\n"));
        m_platform.showMessage(
            rescued ? QStringLiteral("These notes could not be saved in the book file:\r\n\r\n") + list +
                          QStringLiteral("\r\n\r\nTheir text has been written to %1, so that you "
                                         "can enter them again.")
                              .arg(kept)
                    : QStringLiteral("These notes could not be saved in the book file and are lost "
                                     "when the program ends:\r\n\r\n") +
                          list,
            kTitle, MsgIcon::Exclamation);
    }
    SaveSettings(m_state, m_platform.settings());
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
            m_main.cmdFind_Click(0);
        m_main.txtMain->setSel(m_main.txtMain->selStart(), 0);
        return enter; // Enter is used up here: no default button takes it as well
    }

private:
    frmMain& m_main;
};

} // namespace

void frmMain::initSearch()
{
    for (int i = 0; i < 4; ++i)
        connect(cmdFind[std::size_t(i)], &QPushButton::clicked, this,
                [this, i] { cmdFind_Click(i); });
    for (int i = 0; i < 2; ++i)
        connect(cmdQuery[std::size_t(i)], &QPushButton::clicked, this,
                [this, i] { cmdQuery_Click(i); });
    connect(cmdGoTo, &QPushButton::clicked, this, [this] { ShowHeaders(); });
    txtFind->installEventFilter(new FindKeys(*this));
    mnuView[1]->setEnabled(true);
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
    case 0:
        if (FindInPage(search))
            return;
        m_records.findNext(condition);
        break;
    case 1:
        m_records.findPrevious(condition);
        break;
    case 2:
        m_records.findFirst(condition);
        break;
    case 3:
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
    if (index == 0) {
        if (!m_queryDialog)
            m_queryDialog = new frmQuery(*this);
        m_queryDialog->show();
        m_queryDialog->raise();
        m_queryDialog->activateWindow();
    } else if (index == 1) {
        m_state.gInQuery = false;
        m_records.setRecordSource(RecordSource::table());
        m_records.refresh();
    }
}

void frmMain::ShowHeaders()
{
    if (!m_headers || !m_headers->isVisible()) // a closed one is on its way out
        m_headers = new frmHeaders(*this);
    m_headers->show();
    m_headers->raise();
    m_headers->activateWindow();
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
    for (int i = 0; i <= 11; ++i) {
        if (i != 2)
            connect(mnuBookMark[std::size_t(i)], &QAction::triggered, this,
                    [this, i] { mnuBookMark_Click(i); });
    }
}

void frmMain::ShowNoteSearch()
{
    if (!m_noteSearch)
        m_noteSearch = new frmNoteSearch(*this, this);
    m_noteSearch->show();
    m_noteSearch->raise();
    m_noteSearch->activateWindow();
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
    for (int i = 3; i <= 11; ++i) {
        mnuBookMark[std::size_t(i)]->setText(QString());
        mnuBookMark[std::size_t(i)]->setVisible(false);
    }
    for (int k = 0; k < kBookmarks; ++k) {
        if (m_state.gBookmarkText[std::size_t(k)].isEmpty())
            continue;
        QAction* entry = mnuBookMark[std::size_t(k + 3)];
        entry->setText(bookmarkMenuCaption(m_state, k));
        entry->setVisible(true);
    }
}

void frmMain::mnuBookMark_Click(int index)
{
    auto bringForward = [](QWidget* w) {
        w->show();
        w->raise();
        w->activateWindow();
    };
    if (index == 0) {
        if (!m_addBookmark)
            m_addBookmark = new frmAddBookMark(m_state, m_platform, m_records,
                                               [this] { BuildBookmarkMenu(); }, this);
        bringForward(m_addBookmark);
    } else if (index == 1) {
        if (!m_bookmarks)
            m_bookmarks =
                new frmBookMark(m_state, m_platform, [this] { BuildBookmarkMenu(); }, this);
        bringForward(m_bookmarks);
    } else if (index >= 3 && index <= 11) {
        // A key that is not a number selects nothing, and the failed find is reported as any is.
        m_records.findFirst(bookmarkJumpCondition(m_state.gBookmarkID[std::size_t(index - 3)]));
    }
}

// ---------------------------------------------------------------------------------------------
// Printing, export, copy and the temporary window

void frmMain::initOutput()
{
    connect(mnuEdit[0], &QAction::triggered, this, [this] { mnuEdit_Click(0); });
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
    if (PrintText(job, text))
        job.finish();
}

void frmMain::ExportPage()
{
    const std::optional<QString> chosen = m_platform.getSaveFileName(exportSaveRequest());
    if (!chosen)
        return;
    // The dialog gives a local path, not one of the program's drive names.
    if (localFileExists(*chosen) &&
        m_platform.showMessage(QStringLiteral("File Exists. Overwrite it?"), kTitle,
                               MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    // A failed write leaves the old file of that name as it was, and the user is told.
    QString why;
    if (!writeExportFile(*chosen, exportText(windowTitle(), txtMain->text(), txtNote->text()), nullptr, &why))
        m_platform.showMessage(fileNotSavedMessage(QStringLiteral("The page"), *chosen, why), kTitle,
                               MsgIcon::Exclamation);
}

void frmMain::ShowTempWindow()
{
    // Never more than one: a new opening shows the current page.
    if (m_tempWindow) {
        m_tempWindow->close();
        delete m_tempWindow.data();
    }
    m_tempWindow = new frmTempWindow(m_state.gSettings, txtMain->text(), m_platform, this);
    m_tempWindow->show();
    m_tempWindow->raise();
    m_tempWindow->activateWindow();
}

frmTempWindow* frmMain::tempWindow() const
{
    return m_tempWindow.data();
}

void frmMain::mnuEdit_Click(int index)
{
    if (index == 0)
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
    for (int i = 0; i < 5; ++i)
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
        },
        this);
    m_options->show();
    m_options->raise();
    m_options->activateWindow();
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
}

// ---------------------------------------------------------------------------------------------
// The Feast preparation wizard

void frmMain::initFeast()
{
    mnuTools[6]->setEnabled(true);
}

void frmMain::ShowFeast()
{
    // An open wizard is brought to the front as it is, at its current step.
    if (m_feast) {
        m_feast->show();
        m_feast->raise();
        m_feast->activateWindow();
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

} // namespace tessavel
