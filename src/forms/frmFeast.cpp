/*
 * Leads through five steps to a set of writings for a Feast: community name, Feast name, number of
 * writings, topic, output. One frame per step is built up front, and ShowStep() brings the current
 * one into view and hides the rest, so entries survive going back and forth. The Next button of
 * step 4 does the main work: it queries the wizard's own record set for the topic, then lets a
 * selection dialog fill gFeastWritings in the application state. Step 5 prints that list or saves
 * it, so it is reached only when the list is not empty.
 */
#include "forms/frmFeast.h"

#include "app/appstate.h"
#include "app/layout.h"
#include "app/settings.h"
#include "feast/feast.h"
#include "forms/frmFeastSelect.h"
#include "output/export.h"
#include "output/printing.h"
#include "output/savetext.h"
#include "platform/platform.h"
#include "widgets/accessibility.h"
#include "widgets/controlfont.h"
#include "widgets/controls.h"
#include "widgets/dialogs.h"
#include "widgets/placement.h"
#include "widgets/waitcursor.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace tessavel {

namespace {

constexpr int kInSight = 1000;
constexpr int kFrameTop = 105;

// The wizard's buttons are all of one size.
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption, int left,
                        int top)
{
    // The qualified name picks the general makeButton() of the enclosing namespace, not this one,
    // which adds the fixed size.
    return tessavel::makeButton(parent, name, caption, left, top, 1065, 435);
}

QLabel* makeStepLabel(QWidget* parent, const char* name, const QString& text, int top)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignCenter);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, QColor(0, 0, 255));
    p.setColor(QPalette::WindowText, QColor(255, 255, 255));
    l->setPalette(p);
    l->setFont(tessavel::controlFont(13.5));
    // 420 high, not 435: "Step" would lie over the top of the step number below it.
    placeTwips(l, 105, top, 855, 420);
    return l;
}

} // namespace

frmFeast::frmFeast(AppState& state, Platform& platform, const QString& bookPath, QWidget* parent)
    : QDialog(parent, fixedDialogFlags(CloseBox::Shown)), m_state(state), m_platform(platform),
      m_records(nullptr)
{
    // 585 wider than designed, so that a window manager's title bar holds the whole caption
    // beside its buttons; the steps keep their places.
    initFixedDialog(this, "frmFeast", QStringLiteral("19-Day Feast Preparation Wizard"), 4950,
                    2310);
    initView();

    // A book that cannot be opened leaves the record set empty: the topic step then finds
    // nothing and says so.
    m_book = Book::open(bookPath);
    // The record set gets a plain pointer, while m_book owns the book. m_book is declared before
    // m_records and so is destroyed after it; keep that order.
    m_records.setBook(m_book.get());
    // Comes last, as it fills the widgets made by initView() and refreshes the record set from the
    // book just set.
    Form_Load();
}

frmFeast::~frmFeast() = default;

void frmFeast::initView()
{
    // The upper label ends at 210 + 420 = 630, exactly where the number's label begins, so the two
    // form one blue block.
    lblStep = makeStepLabel(this, "lblStep", QStringLiteral("Step"), 210);
    lblStepNumber = makeStepLabel(this, "lblStepNumber", QStringLiteral("1 of 5"), 630);

    const char* captions[5] = {"Community Name", "Feast Name", "How Many Writings to Use",
                               "Topic for this Feast", "Output"};
    const char* texts[5] = {
        "Please enter the name of the Assembly administering this Feast. eg 'Local Spiritual "
        "Assembly of the Orvanes of London'",
        "Please choose the name of the Feast.",
        "How many Writings would you like to use? You will be able to change this later if you "
        "wish.",
        "Enter ONE word describing a theme for the Writings to be selected. eg 'unity'",
        "How would you like to output the Writings you chose? SAVE TO DISK is strongly "
        "recommended as it gives you more control."};
    const int labelHeights[5] = {735, 495, 735, 735, 795};
    for (int i = 0; i < 5; ++i) {
        auto* f = new QGroupBox(QString::fromLatin1(captions[i]), this);
        f->setObjectName(QStringLiteral("famFeast(%1)").arg(i));
        // All frames start off screen at the same height; ShowStep() later changes only which of
        // them stands at kInSight.
        placeTwips(f, kOffScreen, kFrameTop, 3270, 2115);
        famFeast[std::size_t(i)] = f;
        auto* l = new QLabel(QString::fromLatin1(texts[i]), f);
        l->setObjectName(QStringLiteral("lblFeast(%1)").arg(i));
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        placeTwips(l, 120, 240, 3030, labelHeights[i]);
        lblFeast[std::size_t(i)] = l;
    }

    // Created frame by frame, so that the tab order and the focus that leaves a frame going
    // out of sight follow the steps.
    txtCommunityName = new TextBox(famFeast[0]);
    txtCommunityName->setAccessibleName(famFeast[0]->title());
    txtCommunityName->setAccessibleDescription(lblFeast[0]->text()); // the step's explanation
    txtCommunityName->setObjectName(QStringLiteral("txtCommunityName"));
    txtCommunityName->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    txtCommunityName->setTabChangesFocus(true);
    placeTwips(txtCommunityName, 120, 1000, 3030, 495);
    // The first Next button is made here and not in the loop below, so that it follows its input
    // in the first frame; the loop therefore starts its Next buttons at 1.
    cmdNext[0] = makeButton(famFeast[0], QStringLiteral("cmdNext(0)"), QStringLiteral(">> &Next"),
                            1995, 1575);

    cmbFeastname = new QComboBox(famFeast[1]);
    cmbFeastname->setAccessibleName(famFeast[1]->title());
    cmbFeastname->setAccessibleDescription(lblFeast[1]->text()); // the step's explanation
    cmbFeastname->setObjectName(QStringLiteral("cmbFeastname"));
    cmbFeastname->setEditable(false);
    placeTwips(cmbFeastname, 120, 900, 3030, 315);

    cmbNumber = new QComboBox(famFeast[2]);
    cmbNumber->setAccessibleName(famFeast[2]->title());
    cmbNumber->setAccessibleDescription(lblFeast[2]->text()); // the step's explanation
    cmbNumber->setObjectName(QStringLiteral("cmbNumber"));
    cmbNumber->setEditable(false);
    placeTwips(cmbNumber, 120, 1050, 1065, 315);

    txtConcept = new QLineEdit(famFeast[3]);
    txtConcept->setAccessibleName(famFeast[3]->title());
    txtConcept->setAccessibleDescription(lblFeast[3]->text()); // the step's explanation
    txtConcept->setObjectName(QStringLiteral("txtConcept"));
    placeTwips(txtConcept, 120, 1050, 3030, 315);

    cmdOutput[0] = makeButton(famFeast[4], QStringLiteral("cmdOutput(0)"), QStringLiteral("&Print"),
                              840, 1050);
    cmdOutput[1] = makeButton(famFeast[4], QStringLiteral("cmdOutput(1)"),
                              QStringLiteral("&Save to Disk"), 1995, 1050);

    // For i = 0 this puts cmdPrevious(0) on step 2 and no Next button; for i = 3 it puts
    // cmdPrevious(3) on step 5 and cmdNext(3) on step 4. Previous ends at 840 + 1065 = 1905, which
    // leaves 90 before Next at 1995.
    for (int i = 0; i < 4; ++i) {
        // cmdPrevious(i) stands on step i + 2, cmdNext(i) on step i + 1.
        cmdPrevious[std::size_t(i)] =
            makeButton(famFeast[std::size_t(i + 1)], QStringLiteral("cmdPrevious(%1)").arg(i),
                       QStringLiteral("<< Previous"), 840, 1575);
        if (i > 0)
            cmdNext[std::size_t(i)] =
                makeButton(famFeast[std::size_t(i)], QStringLiteral("cmdNext(%1)").arg(i),
                           QStringLiteral(">> &Next"), 1995, 1575);
    }
    // The last step has no Next button, so Cancel takes its place.
    cmdcancel =
        makeButton(famFeast[4], QStringLiteral("cmdcancel"), QStringLiteral("&Cancel"), 1995, 1575);

    // Tab order within each frame: the input, then Previous, then Next.
    setTabOrder(txtCommunityName, cmdNext[0]);
    setTabOrder(cmdNext[0], cmbFeastname);
    setTabOrder(cmbFeastname, cmdPrevious[0]);
    setTabOrder(cmdPrevious[0], cmdNext[1]);
    setTabOrder(cmdNext[1], cmbNumber);
    setTabOrder(cmbNumber, cmdPrevious[1]);
    setTabOrder(cmdPrevious[1], cmdNext[2]);
    setTabOrder(cmdNext[2], txtConcept);
    setTabOrder(txtConcept, cmdPrevious[2]);
    setTabOrder(cmdPrevious[2], cmdNext[3]);
    setTabOrder(cmdNext[3], cmdOutput[0]);
    setTabOrder(cmdOutput[0], cmdOutput[1]);
    setTabOrder(cmdOutput[1], cmdPrevious[3]);
    setTabOrder(cmdPrevious[3], cmdcancel);

    // Names without the arrows, which a screen reader would read out as signs.
    for (QPushButton* previous : cmdPrevious)
        previous->setAccessibleName(QStringLiteral("Previous"));
    for (QPushButton* next : cmdNext)
        next->setAccessibleName(QStringLiteral("Next"));

    for (int i = 0; i < 4; ++i) {
        connect(cmdNext[std::size_t(i)], &QPushButton::clicked, this,
                [this, i] { cmdNext_Click(i); });
        connect(cmdPrevious[std::size_t(i)], &QPushButton::clicked, this,
                [this, i] { cmdPrevious_Click(i); });
    }
    for (int i = 0; i < 2; ++i)
        connect(cmdOutput[std::size_t(i)], &QPushButton::clicked, this,
                [this, i] { cmdOutput_Click(i); });
    connect(cmdcancel, &QPushButton::clicked, this, [this] { cmdcancel_Click(); });
}

void frmFeast::Form_Load()
{
    CenterForm(this, m_platform);
    // Starts on the whole table; the topic query of step 4 works on this same record set later.
    m_records.setRecordSource(RecordSource::table());
    m_records.refresh();
    StepNumber = 1;
    txtCommunityName->setText(m_state.gCommunityName);
    txtCommunityName->moveCursor(QTextCursor::End);
    txtCommunityName->setFocus(); // the user completes the default text by typing the place
    QStringList feasts;
    // feastEntry() counts Feasts from 1 while the combo box counts from 0, so Feast 1 becomes item
    // 0.
    for (int i = 1; i <= kFeasts; ++i)
        feasts << feastEntry(m_state, i);
    cmbFeastname->addItems(feasts);
    QStringList numbers;
    for (int n = 1; n <= kFeasts; ++n)
        numbers << QString::number(n);
    cmbNumber->addItems(numbers);
    // Item 4 is the number 5, as the list starts at 1.
    cmbNumber->setCurrentIndex(4);
    cmbFeastname->setCurrentIndex(preselectFeast(m_state, m_platform.today()));
    setWindowState(Qt::WindowNoState);
    // The wizard is not visible yet, so this call takes the branch of ShowStep() that announces
    // the step number later.
    ShowStep();
}

void frmFeast::ShowStep()
{
    lblStepNumber->setText(QString::number(StepNumber) + QStringLiteral(" of 5"));
    // Steps count from 1 and the frames from 0: step 5 is famFeast[4]. StepNumber must therefore
    // stay within 1 to 5; nothing here checks it.
    QGroupBox* current = famFeast[std::size_t(StepNumber - 1)];
    for (QGroupBox* f : famFeast)
        moveTwips(f, kOffScreen, kFrameTop);
    moveTwips(current, kInSight, kFrameTop);
    // Frames out of sight are also hidden, so that their buttons' access keys and the tab key
    // reach only the step shown. The new frame comes first: a hidden focus moves into it.
    current->show();
    for (QGroupBox* f : famFeast)
        if (f != current)
            f->hide();
    // A screen reader says the step that appeared, after the control the focus went to. On
    // opening, the first field is read with its name and explanation as the wizard appears:
    // only the step's number is missing then.
    if (isVisible()) {
        const std::size_t i = std::size_t(StepNumber - 1);
        announce(this, QStringLiteral("%1, Step %2 of 5. %3")
                           .arg(famFeast[i]->title())
                           .arg(StepNumber)
                           .arg(lblFeast[i]->text()));
    } else {
        // The zero timer waits for the event loop, by which time the wizard may be on screen. The
        // step is tested again because it can have changed by then, and passing this as context
        // drops the call if the wizard is destroyed first.
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && StepNumber == 1)
                announce(this, QStringLiteral("Step 1 of 5"));
        });
    }
}

void frmFeast::goToStep(int step)
{
    StepNumber = qint16(step);
    ShowStep();
}

// cmdNext(i) stands on step i + 1 and leads to step i + 2. Steps 2 and 3 move on unchecked, as
// their combo boxes are not editable; step 4 can refuse and stay.
void frmFeast::cmdNext_Click(int index)
{
    switch (index) {
    case 0:
        // The name goes into the settings as soon as step 1 is left, so it is kept even if the
        // wizard is cancelled later.
        m_state.gCommunityName = txtCommunityName->text();
        storeSettings(m_state, m_platform, this);
        goToStep(2);
        break;
    case 1:
        goToStep(3);
        break;
    case 2:
        goToStep(4);
        // After goToStep(), because the field's frame is hidden until then. It puts the cursor in
        // the topic field, ready for typing.
        txtConcept->setFocus();
        break;
    case 3: {
        // A topic of nothing but spaces counts as empty.
        if (txtConcept->text().trimmed().isEmpty()) {
            m_platform.showMessage(
                QStringLiteral("Please enter a concept or theme for this Feast."), kTitle,
                MsgIcon::Information);
            txtConcept->setFocus();
            return;
        }
        if (!RunTopicQuery())
            return;
        // The selection works on the wizard's own record set, where the query has just left its
        // result. The lambda captures this, which is fine as exec() returns before the wizard can
        // go on.
        frmFeastSelect select(
            m_state, m_platform, m_records,
            [this](const RecordSet& r) { return composeWriting(r); }, this);
        select.exec();
        // The list decides, not the result of exec(): if it is empty the wizard stays on step 4,
        // where another topic can be tried.
        if (!m_state.gFeastWritings.isEmpty())
            goToStep(5);
        break;
    }
    default:
        break;
    }
}

void frmFeast::cmdPrevious_Click(int index)
{
    // cmdPrevious(i) stands on step i + 2, so i + 1 is one step back: button 3 leads from step 5
    // to step 4.
    goToStep(index + 1);
}

QString frmFeast::composeWriting(const RecordSet& records) const
{
    // The qualification is needed: inside the class the plain name means this member and hides the
    // free function. The same holds for RunTopicQuery() below.
    return tessavel::composeWriting(txtCommunityName->text(), cmbFeastname->currentText(), records);
}

// Returns true when the wizard may go on to the selection. It returns false if nothing was found,
// or if too little was found and the user answered No.
bool frmFeast::RunTopicQuery()
{
    int found = 0;
    {
        const WaitCursor wait;
        found = tessavel::RunTopicQuery(m_records, txtConcept->text());
    }
    if (found == 0) {
        m_platform.showMessage(
            QStringLiteral("Sorry, there were no sections containing your text."), kTitle,
            MsgIcon::Information);
        txtConcept->setFocus();
        return false;
    }
    // Item 4 means 5 writings. With 7 found the test ends at the first comparison and nothing is
    // asked; with 3 found the user is asked, and any answer but No goes on with the 3.
    const int requested = cmbNumber->currentIndex() + 1;
    return found >= requested ||
           m_platform.showMessage(fewerWritingsQuestion(found, requested), kTitle,
                                  MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::No;
}

void frmFeast::cmdOutput_Click(int index)
{
    if (index == 0) {
        m_platform.whenPrinterReady(this, [this](const QString& problem) {
            const QString what = QStringLiteral("The Feast writings");
            if (!problem.isEmpty()) {
                tellNotPrinted(m_platform, what, problem);
                return;
            }
            std::unique_ptr<PrintTarget> target = m_platform.choosePrinter();
            // No target means there is nothing to print to; the wizard stays open without a
            // message.
            if (!target)
                return;
            // Each writing starts a sheet of its own; all go to the printer as one job.
            PrintJob job(*target);
            // The first writing that fails ends the loop, but finish() is still called and passes
            // on the reason, if there is one.
            for (const QString& writing : m_state.gFeastWritings)
                if (!PrintText(job, writing))
                    break;
            // Copied into the callback along with the text, so that reporting a problem uses
            // nothing of the wizard itself.
            Platform* platform = &m_platform;
            job.finish(this, [platform, what](const QString& why) {
                if (!why.isEmpty())
                    tellNotPrinted(*platform, what, why);
            });
        });
        // Printing leaves the wizard open on step 5, so the same writings can still be saved or
        // printed again.
        return;
    }
    SaveFeastDocument();
    close();
}

void frmFeast::cmdcancel_Click()
{
    close();
}

void frmFeast::SaveFeastDocument()
{
    const SaveTextResult saved =
        saveTextFile(m_platform, {{QStringLiteral("Text File (*.txt)|*.txt"),
                                   QStringLiteral("c:\\"), QStringLiteral("Save Feast Writings")},
                                  QStringLiteral("The Feast writings"),
                                  feastDocument(m_state.gFeastWritings)});
    // The message below names the file just written, so without one there is nothing to tell.
    if (!saved.saved)
        return;
    m_platform.showMessage(
        QStringLiteral("Done. Now exit this program and go to your copy of Microsoft Word, or "
                       "Lotus Word Pro, or WordPerfect etc. and load the file: ") +
            QStringLiteral("\r\n\r\n") + saved.path + QStringLiteral(" to edit it."),
        kTitle, MsgIcon::Information);
}

} // namespace tessavel
