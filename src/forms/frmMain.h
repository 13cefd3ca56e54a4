#pragma once

#include "app/appstate.h"
#include "app/history.h"
#include "app/layout.h"
#include "reader/book.h"
#include "reader/page.h"
#include "reader/recordset.h"
#include "widgets/sectionbox.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <memory>

class QAction;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTimer;

namespace tessavel {

class DataControl;
class NoteBinding;
class Platform;
class TextBox;
class frmGoto;
class frmAbout;
class frmTempWindow;
class frmoptions;
class frmFeast;
class frmHeaders;
class frmQuery;
class frmAddBookMark;
class frmBookMark;
class frmNoteSearch;
class frmHelp;
class frmFindAll;
class frmAllNotes;
class SectionMargin;
struct FoundHit;
enum class ZoomStep;

// The main window: the page, the note, the four frames along the bottom and the menus.
// One class in several files: frmMain.cpp loads, shows the page, lays out and ends;
// frmMain_init.cpp builds the controls, the menus and their connections; each
// frmMain_<feature>.cpp holds the handlers of one feature.
class frmMain final : public QMainWindow, public RecordSetListener
{
    Q_OBJECT
public:
    frmMain(AppState& state, Platform& platform);
    ~frmMain() override;

    // The places of the menu entries in their arrays and in the index each handler is given;
    // the gaps are separators.
    enum MainMenu
    {
        MenuFile,
        MenuEdit,
        MenuView,
        MenuTools,
        MenuBookMark,
        MenuHelp,
        MainMenuCount
    };
    enum FileItem
    {
        FilePrint = 0,
        FileExport = 2,
        FileExit = 4,
        FileItemCount = 5
    };
    enum EditItem
    {
        EditCopy = 0,
        EditItemCount = 1
    };
    enum ViewItem
    {
        ViewTempWindow = 0,
        ViewHeaders = 1,
        ViewNoteWindow = 2,
        ViewSections = 4,
        ViewFontSize = 5,
        ViewItemCount = 6
    };
    enum ToolsItem
    {
        ToolsOptions = 1,
        ToolsFindNote = 3,
        ToolsGoto = 4,
        ToolsFeast = 6,
        ToolsItemCount = 7
    };
    enum BookMarkItem
    {
        BookMarkAdd = 0,
        BookMarkEdit = 1,
        BookMarkSeparator = 2,
        BookMarkFirstSlot = 3,
        BookMarkLastSlot = 11,
        BookMarkItemCount = 12
    };
    enum HelpItem
    {
        HelpContents = 0,
        HelpOtherTitles = 2,
        HelpAbout = 4,
        HelpItemCount = 5
    };
    enum FindButton
    {
        FindNext = 0,
        FindPrevious = 1,
        FindFirst = 2,
        FindLast = 3,
        FindButtonCount = 4
    };
    enum QueryButton
    {
        QueryRun = 0,
        QueryUndo = 1,
        QueryButtonCount = 2
    };

    // The load step, before the window is shown. False when the program must end here.
    bool Form_Load();
    // Opens the record set on the whole table; its first repositioning shows the first page.
    void openRecordSet();
    // The same shutdown as Exit, asked for by a signal or the end of the desktop session:
    // nothing waits for an answer.
    void endFromOutside();

    bool OpenBookDatabase();
    void ShowPage();
    void SetPageCaption(const QString& firstPage, const QString& lastPage);
    // What a screen reader says once this turn of the event loop is over: where the page now
    // is, or what a find found there. A later call in the same turn replaces it, so that one
    // move is said once.
    void sayLater(const QString& words);
    // The page's place in words, as the caption gives it.
    QString spokenPlace() const;
    void ArrangeMainWindow();
    void Form_Resize();
    void applyDisplaySettingsToBoxes();

    // Event handlers.
    void datMain_Reposition();
    void hsbMain_Change();
    void hsbMain_Scroll();
    // The query refusal of the scroll bar, said once the click is over.
    void hsbMain_Refuse();
    void cmbGoto_Click();
    void mnuFile_Click(int index);
    void mnuView_Click(int index);
    void mnuTools_Click(int index);
    void mnuHelp_Click(int index);

    // Text search, query and headers index
    void showHeaders();
    void cmdFind_Click(int index);
    // The search box's text trimmed (for Whole Word with a blank each side), as the box then
    // shows it: what the find buttons and Find All look for.
    QString takeSearchText();
    bool FindInPage(const QString& searchText);
    // Has the screen reader say the text found at `at` and the section and page it lies on.
    void sayHit(qsizetype at, qsizetype length);
    void cmdQuery_Click(int index);
    frmHeaders* headersDialog() const;
    frmQuery* queryDialog() const;

    // Notes, bookmarks and the note search
    void showNoteSearch();
    void BuildBookmarkMenu();
    void mnuBookMark_Click(int index);
    // False while the note pane is off: the note box is then out of reach.
    bool noteBoxCanTakeFocus() const;
    frmNoteSearch* noteSearchDialog() const;
    frmAddBookMark* addBookmarkDialog() const;
    frmBookMark* bookmarkDialog() const;

    // Printing, export, copy and the temporary window
    void printPage();
    void ExportPage();
    void showTempWindow();
    void copySelection();
    void mnuEdit_Click(int index);
    frmTempWindow* tempWindow() const;

    // Display options and the view menus
    void showOptions();
    void ApplyDisplayFont();
    void mnuFont_Click(int index);
    void mnuPara_Click(int index);
    frmoptions* optionsDialog() const;

    // The Feast preparation wizard
    void showFeast();
    frmFeast* feastWizard() const;

    // Reading comfort: zoom, the search box from anywhere, whole pages, the marks on the page
    // and the help window
    void zoom(ZoomStep step);
    void wheelZoom(int angleDelta);
    void focusSearchBox();
    void moveWholePage(bool forward);
    void updatePageMarks();
    void showHelp();
    frmHelp* helpWindow() const;

    // Study: where the reader left off, back and forward, every hit in context, find again by key
    void goBack();
    void goForward();
    void showFindAll();
    // Makes a book row current; one the record set does not hold (a query has left it out)
    // is said so once the current event is over. True when the row is current.
    bool showRowOrSayWhy(int row);
    void goToHit(const FoundHit& hit, qsizetype length);
    void goToLeftOff();
    frmFindAll* findAllWindow() const;
    // All notes: the list, its export to a notes file and the import of one
    void showAllNotes();
    void exportNotes();
    void importNotes();
    void goToNoteSection(int row);
    frmAllNotes* allNotesWindow() const;
    QAction* mnuAllNotes = nullptr; // View, All Notes...
    // The section numbers beside the page
    void showSectionNumbers(bool shown);
    SectionMargin* sectionMargin() const { return m_margin; }
    QAction* mnuSectionNumbers = nullptr; // View, Section Numbers
    const PlaceHistory& history() const { return m_history; }
    // The section kept when the program last ended (shown in the BookMark menu).
    const QString& leftOffSection() const { return m_leftOff; }
    QAction* actBack = nullptr;          // Alt+Left, the mouse's back button
    QAction* actForward = nullptr;       // Alt+Right, the mouse's forward button
    QAction* actFindAgain = nullptr;     // F3
    QAction* actFindAgainBack = nullptr; // Ctrl+Shift+G
    QAction* mnuFindAll = nullptr;       // Tools, Find All... (Ctrl+Shift+F)
    QAction* mnuLeftOffSeparator = nullptr;
    QAction* mnuLeftOff = nullptr; // BookMark, Where I Left Off (Section N)

    QAction* actZoomIn = nullptr;    // Ctrl+plus and Ctrl+=
    QAction* actZoomOut = nullptr;   // Ctrl+minus
    QAction* actZoomReset = nullptr; // Ctrl+0
    QAction* actFindBox = nullptr;   // Ctrl+F
    QAction* actNextPage = nullptr;  // Ctrl+PageDown
    QAction* actPrevPage = nullptr;  // Ctrl+PageUp

    AppState& state() { return m_state; }
    Platform& platform() { return m_platform; }
    RecordSet& records() { return m_records; }
    Book* book() { return m_book.get(); }
    NoteBinding* noteBinding() { return m_noteBinding.get(); }
    const MainLayout& layoutTwips() const { return m_layout; }
    frmGoto* gotoDialog() const;

    // Controls, named as the program names them.
    QGroupBox* famTextToLookFor = nullptr;
    QLineEdit* txtFind = nullptr;
    std::array<QRadioButton*, 2> optFind{};
    std::array<QPushButton*, FindButtonCount> cmdFind{};
    QGroupBox* famMove = nullptr;
    DataControl* datMain = nullptr;
    QScrollBar* hsbMain = nullptr;
    QGroupBox* famQuery = nullptr;
    std::array<QPushButton*, QueryButtonCount> cmdQuery{};
    QGroupBox* famGoTo = nullptr;
    SectionBox* cmbGoto = nullptr;
    QPushButton* cmdGoTo = nullptr;
    QWidget* famHidden = nullptr;
    TextBox* txtMain = nullptr;
    QPushButton* cmdBar = nullptr;
    TextBox* txtNote = nullptr;
    QPushButton* cmdLocate = nullptr;

    std::array<QMenu*, MainMenuCount> mnuMain{};
    std::array<QAction*, FileItemCount> mnuFile{};
    std::array<QAction*, EditItemCount> mnuEdit{};
    std::array<QAction*, ViewItemCount> mnuView{};
    std::array<QAction*, ToolsItemCount> mnuTools{}; // index 0 unused
    std::array<QAction*, BookMarkItemCount> mnuBookMark{};
    std::array<QAction*, HelpItemCount> mnuHelp{};
    std::array<QAction*, 11> mnuPara{}; // index 0 unused
    std::array<QAction*, 5> mnuFont{};

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // RecordSetListener
    void reposition(RecordSet& records) override;

Q_SIGNALS:
    // The unload step has run: the program ends now.
    void programEnded();
    // The first page has been drawn on screen: what it did not need is set up now.
    void firstPageShown();

private:
    void initView();
    void initActions();
    void initConnections();
    void initSearch();
    void initNotes();
    void initOutput();
    void initOptions();
    void initComfort();
    void initStudy();
    // The places kept by the last run, once the settings are read.
    void loadPlaces();
    // After a page is shown: the place history and the section kept for the next start.
    void pageShown();
    // The page the reader was left on becomes a place of the history.
    void commitPlace();
    bool goToPlace(const QString& section);
    void applyZoom(qint16 size);
    void applyLayout();
    void cmdBar_MouseMove(Qt::MouseButtons buttons, int yTwips);
    void cmdBar_MouseUp(Qt::MouseButton button, Qt::MouseButtons buttons);
    void txtNote_EmptyNoteRule();
    void noteSaveFailed(const QString& section, const QString& reason);
    void noteChangedElsewhere(const QString& section, const QString& theirs);
    void Form_Unload();
    // Before the window closes: notes the book file cannot take go to a file of their own, or,
    // when even that fails, wherever the user chooses. False when the user goes back.
    bool settleUnsavedNotes();
    // What the settings store holds has changed: it is saved at once.
    void settingsChanged();

    AppState& m_state;
    Platform& m_platform;
    std::unique_ptr<Book> m_book;
    RecordSet m_records;
    std::unique_ptr<NoteBinding> m_noteBinding;
    MainLayout m_layout;
    // The window is sized with its frame counted once the window manager has put one on it.
    bool m_frameCounted = false;
    void placeMainWindow();
    QTimer* m_noteTimer = nullptr;
    bool m_loadingNote = false;
    bool m_pageOnScreen = false; // the first page has been drawn
    bool m_unloaded = false;
    bool m_endingFromOutside = false;
    bool m_notesSettled = false; // settleUnsavedNotes() has dealt with them
    QString m_exitNotesTold;     // what the user is told of them once the settings are saved
    int m_hsbValue = 1; // the scroll bar's last accepted page, where a refused move goes back to
    bool m_hsbRefusalPending = false;
    QList<PageSection> m_pageSections; // where the shown page's sections begin
    QString m_spokenCaption;           // the caption the screen reader was last told
    QString m_spokenPlace;
    QString m_pendingSpeech;
    QTimer* m_speechTimer = nullptr;
    QPointer<frmGoto> m_goto;
    QPointer<frmAbout> m_about;
    QPointer<frmTempWindow> m_tempWindow;
    QPointer<frmoptions> m_options;
    QPointer<frmFeast> m_feast;
    // Text search, query and headers index
    QPointer<frmHeaders> m_headers;
    QPointer<frmQuery> m_queryDialog;
    QPointer<frmNoteSearch> m_noteSearch;
    QPointer<frmAddBookMark> m_addBookmark;
    QPointer<frmBookMark> m_bookmarks;
    // Reading comfort
    QPointer<frmHelp> m_help;
    int m_wheelPending = 0;
    // Study
    PlaceHistory m_history;
    QString m_leftOff;
    bool m_arrivedByStep = false;
    QString m_pendingPlace;
    bool m_pendingJump = false;
    bool m_placeQueued = false;
    bool m_saveWithPlace = false; // the last section changed: saved with the place, in one write
    bool m_firstPlaceTaken = false;
    QPointer<frmFindAll> m_findAll;
    QPointer<frmAllNotes> m_allNotes;
    SectionMargin* m_margin = nullptr;
};

} // namespace tessavel
