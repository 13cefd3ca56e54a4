#include "forms/controls.h"

#include "app/twips.h"

#include <QAbstractPrintDialog>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTextBlock>
#include <QWidget>

namespace tessavel {

void placeTwips(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(px(left), px(top), px(width), px(height));
}

void moveTwips(QWidget* w, int left, int top)
{
    w->move(px(left), px(top));
}

void resizeTwips(QWidget* w, int width, int height)
{
    w->resize(px(width), px(height));
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption, int left,
                        int top, int width, int height)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    placeTwips(b, left, top, width, height);
    return b;
}

QFont fontOf(const QString& family, double points)
{
    QFont f(family);
    f.setPointSizeF(points);
    return f;
}

QString oneLine(QString text)
{
    // The pair goes first, otherwise one CR LF would become two blanks.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

WaitCursor::WaitCursor()
{
    // Qt keeps override cursors on a stack, so nested instances work as long as each is destroyed
    // once.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QApplication::restoreOverrideCursor();
}

void CenterForm(QWidget* form, const Platform& platform)
{
    const QSize screen = platform.screenSizeTwips();
    // The frame includes the title bar and borders; when it is empty, the plain size is used. A
    // screen 15360 twips wide and a window of 4800 give left = (15360 - 4800) / 2 = 5280.
    const QSize size = form->frameGeometry().size().isEmpty() ? form->size() : form->frameGeometry().size();
    const int left = (screen.width() - twips(size.width())) / 2;
    const int top = (screen.height() - twips(size.height())) / 2;
    moveTwips(form, left, top);
}

bool isCommonDialog(const QWidget* window)
{
    // A null window gives false, since qobject_cast passes null through.
    return qobject_cast<const QMessageBox*>(window) || qobject_cast<const QFileDialog*>(window) ||
           qobject_cast<const QFontDialog*>(window) || qobject_cast<const QColorDialog*>(window) ||
           qobject_cast<const QAbstractPrintDialog*>(window);
}

TextBox::TextBox(QWidget* parent) : QPlainTextEdit(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(true); // otherwise the keyboard cannot leave the box
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
}

namespace {

// A block whose line goes on in the next block: no line break between the two. Kept on the
// block before the cut, because a block joined with the next one takes the next one's state.
constexpr int kGoesOn = 1;
// The longest piece of a line put in one block, in UTF-16 units. A line of exactly this length
// stays whole.
constexpr qsizetype kBlockChars = 4096;

bool hasLongLine(const QString& text)
{
    // Counts since the last '\n' only, so CR and CR LF must have been converted before.
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c == QLatin1Char('\n') ? 0 : run + 1;
        if (run > kBlockChars)
            return true;
    }
    return false;
}

// Where a long line is cut: after the last blank of the piece, never inside a surrogate pair.
qsizetype cutAt(const QString& line, qsizetype from)
{
    // A line of 10000 characters without blanks, cut from 0, ends its pieces at 4096, 8192 and
    // 10000.
    qsizetype end = from + kBlockChars;
    if (end >= line.size())
        return line.size();
    // A blank counts only in the second half of the piece, so that pieces do not get very short.
    // In the first piece a last blank at 4000 cuts at 4001, while one at 1000 is ignored.
    const qsizetype blank = line.lastIndexOf(QLatin1Char(' '), end - 1);
    if (blank > from + kBlockChars / 2)
        return blank + 1;
    // The high half is just before the cut, so stepping back one moves the whole pair to the next
    // piece.
    if (line.at(end).isLowSurrogate())
        --end;
    return end;
}

bool goesOn(const QTextBlock& b)
{
    // The last block has nothing to go on into, so its state is ignored there.
    return b.userState() == kGoesOn && b.next().isValid();
}

// A block's text as toPlainText() gives it.
QString plainText(const QTextBlock& b)
{
    QString t = b.text();
    t.replace(QChar::Nbsp, QLatin1Char(' '));
    t.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return t;
}

} // namespace

QString TextBox::text() const
{
    QString t;
    // toPlainText() would put a line break at every cut, so split text is joined block by block,
    // with a break only where a line really ends.
    if (!hasSplitLines()) {
        t = toPlainText();
    } else {
        t.reserve(document()->characterCount());
        for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
            t += plainText(b);
            if (b.next().isValid() && !goesOn(b))
                t += QLatin1Char('\n');
        }
    }
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t;
}

void TextBox::setText(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!m_splitLongLines || !hasLongLine(t)) {
        // Undo comes back with a text that needs no splitting. hasSplitLines() takes undo being on
        // as proof that there are no cuts.
        if (m_splitLongLines)
            setUndoRedoEnabled(true);
        setPlainText(t);
        return;
    }
    setUndoRedoEnabled(false); // an undo would not restore which blocks go on
    setPlainText(QString());
    QTextCursor c(document());
    insertSplitting(c, t);
    moveCursor(QTextCursor::Start);
}

void TextBox::insertSplitting(QTextCursor& cursor, const QString& text)
{
    // Whatever followed the cursor keeps what came after it: the state moves to the last block.
    const int tail = cursor.block().userState();
    // Only '\n' separates lines here, so callers convert the other line breaks first.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        qsizetype from = 0;
        // The body runs once even for an empty line: cutAt returns 0, nothing is inserted and the
        // loop ends.
        do {
            const qsizetype to = cutAt(line, from);
            if (from > 0) {
                cursor.insertBlock();
                cursor.block().previous().setUserState(kGoesOn);
            }
            cursor.insertText(line.mid(from, to - from));
            from = to;
        } while (from < line.size());
        if (i + 1 < lines.size()) {
            cursor.insertBlock();
            // -1 is Qt's value for no state. It is written explicitly because the block may still
            // carry kGoesOn from before the insertion.
            cursor.block().previous().setUserState(-1);
        }
    }
    cursor.block().setUserState(tail);
}

bool TextBox::hasSplitLines() const
{
    if (!m_splitLongLines || isUndoRedoEnabled())
        return false; // splitting turns the undo off, so a text with undo has no split line
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        if (goesOn(b))
            return true;
    return false;
}

void TextBox::keyPressEvent(QKeyEvent* event)
{
    // Tab moves the focus; Ctrl+Tab is how a tab character is typed.
    if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::ControlModifier && !isReadOnly()) {
        // Inserted directly, because the base class would treat Tab as a focus change.
        insertPlainText(QStringLiteral("\t"));
        event->accept();
        return;
    }
    // Key presses with other modifiers, Shift among them, go to the base class even when lines are
    // split.
    if (!hasSplitLines() || isReadOnly() || event->modifiers() & ~Qt::KeypadModifier) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    QTextCursor c = textCursor();
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // A line break of the user's: the block before it ends its line.
        c.beginEditBlock();
        c.removeSelectedText();
        // Enter in the middle of a piece that goes on: the first half now ends a line, while the
        // second half takes over the state and stays joined to the next block.
        const int tail = c.block().userState();
        c.insertBlock();
        c.block().previous().setUserState(-1);
        c.block().setUserState(tail);
        c.endEditBlock();
    } else if (key == Qt::Key_Backspace && !c.hasSelection() && c.atBlockStart() &&
               goesOn(c.block().previous())) {
        // Within one line a cut is no character: Backspace takes the one before it.
        c.movePosition(QTextCursor::PreviousCharacter);
        c.deletePreviousChar();
    } else if (key == Qt::Key_Delete && !c.hasSelection() && c.atBlockEnd() && goesOn(c.block())) {
        c.movePosition(QTextCursor::NextCharacter);
        c.deleteChar();
    } else {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    setTextCursor(c);
    ensureCursorVisible();
    event->accept();
}

void TextBox::insertFromMimeData(const QMimeData* source)
{
    QString t = source && source->hasText() ? source->text() : QString();
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A short paste into a text that already has cuts also takes the path below, so that the block
    // states stay right.
    if (!m_splitLongLines || isReadOnly() || (!hasLongLine(t) && !hasSplitLines())) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    setUndoRedoEnabled(false);
    QTextCursor c = textCursor();
    c.beginEditBlock();
    c.removeSelectedText();
    insertSplitting(c, t);
    c.endEditBlock();
    setTextCursor(c);
    ensureCursorVisible();
}

QMimeData* TextBox::createMimeDataFromSelection() const
{
    if (!hasSplitLines())
        return QPlainTextEdit::createMimeDataFromSelection();
    auto* mime = new QMimeData;
    // The base class would copy each cut as a line break. selText() joins the pieces, and its CR
    // LF is reduced to '\n' for the clipboard.
    mime->setText(selText().replace(QLatin1String("\r\n"), QLatin1String("\n")));
    return mime;
}

qsizetype TextBox::toDocument(qsizetype index) const
{
    if (hasSplitLines()) {
        qsizetype model = 0;
        for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
            // A block's length includes its separator, so one is taken off.
            const qsizetype length = b.length() - 1;
            // A cut takes a document position but no index. With a first piece of 4096 characters,
            // index 4096 gives position 4096, the end of that block, and index 4097 gives 4098,
            // one character into the next.
            if (index <= model + length)
                return b.position() + (index - model);
            model += length;
            if (b.next().isValid() && !goesOn(b)) {
                if (index < model + 2)
                    return b.next().position(); // inside a CR LF: after it
                model += 2;
            }
        }
        // An index past the text ends at the last cursor position.
        return document()->characterCount() - 1;
    }
    // Each line break before the index is two characters in the text and one in the document.
    const QString doc = toPlainText();
    qsizetype modelPos = 0;
    qsizetype docPos = 0;
    // For "ab", a line break and "cd", index 4 gives position 3, the "c". Index 3, between CR and
    // LF, gives 3 as well.
    while (docPos < doc.size() && modelPos < index) {
        modelPos += doc.at(docPos) == QLatin1Char('\n') ? 2 : 1;
        ++docPos;
    }
    return docPos;
}

qsizetype TextBox::fromDocument(qsizetype position) const
{
    if (hasSplitLines()) {
        qsizetype index = 0;
        for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
            const qsizetype start = b.position();
            const qsizetype length = b.length() - 1;
            // Both sides of a cut give the same index: after a first piece of 4096 characters,
            // positions 4096 and 4097 both give 4096.
            if (position <= start + length)
                return index + std::max<qsizetype>(0, position - start);
            index += length;
            if (b.next().isValid() && !goesOn(b))
                index += 2;
        }
        return index;
    }
    const QString doc = toPlainText();
    const qsizetype end = std::min<qsizetype>(position, doc.size());
    qsizetype index = 0;
    // The reverse count: position 3 in "ab", a line break and "cd" gives 1 + 1 + 2 = 4.
    for (qsizetype i = 0; i < end; ++i)
        index += doc.at(i) == QLatin1Char('\n') ? 2 : 1;
    return index;
}

qsizetype TextBox::selStart() const
{
    return fromDocument(textCursor().selectionStart());
}

qsizetype TextBox::selLength() const
{
    const QTextCursor c = textCursor();
    // Taken as a difference of text indexes, so a selected line break counts as two and a cut as
    // nothing.
    return fromDocument(c.selectionEnd()) - fromDocument(c.selectionStart());
}

void TextBox::setSel(qsizetype start, qsizetype length)
{
    QTextCursor c = textCursor();
    const qsizetype a = toDocument(start);
    // A negative length selects nothing and only places the cursor.
    const qsizetype b = toDocument(start + std::max<qsizetype>(length, 0));
    c.setPosition(int(a));
    c.setPosition(int(b), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

QString TextBox::selText() const
{
    if (hasSplitLines())
        return text().mid(selStart(), selLength());
    QString t = textCursor().selectedText();
    // selectedText() marks a line break with the paragraph separator, not with '\n'.
    t.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
    return t;
}

void TextBox::mouseMoveEvent(QMouseEvent* event)
{
    // Mouse tracking is on from the constructor, so this is emitted with no button held too.
    Q_EMIT mouseMoved();
    QPlainTextEdit::mouseMoveEvent(event);
}

void TextBox::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    // Emitted after the base class has handled the loss of focus.
    Q_EMIT focusLost();
}

QColor colorFromValue(qint32 value)
{
    const auto v = quint32(value);
    // Red is the lowest byte: 0x00FF0000 gives red 0, green 0, blue 255. The top byte is ignored.
    return QColor(int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff));
}

qint32 valueFromColor(const QColor& c)
{
    // The inverse of colorFromValue; the alpha of the colour is dropped.
    return qint32(quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16));
}

} // namespace tessavel

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace tessavel {

LeaveWatcher::LeaveWatcher(QWidget* window, std::function<void()> onLeft)
    : QObject(window), m_window(window), m_onLeft(std::move(onLeft))
{
    // The watcher is a child of the window, so the connection ends when the window is destroyed.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &LeaveWatcher::focusWindowChanged);
}

void LeaveWatcher::focusWindowChanged(QWindow* window)
{
    // A null window means that no window of the program has the focus, as when the user switches
    // to another program; that does not count as leaving.
    if (!window || m_suspended || m_pending || !m_window->isVisible())
        return;
    if (window == m_window->windowHandle())
        return;
    QWidget* other = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->windowHandle() == window) {
            other = w;
            break;
        }
    }
    // A focus window that belongs to no top-level widget is ignored as well.
    if (!other || isCommonDialog(other) || other->windowType() == Qt::Popup ||
        other->windowType() == Qt::ToolTip)
        return;
    // Also ignore windows that belong to this one (its own pop-ups and child dialogs).
    for (QWidget* p = other->parentWidget(); p; p = p->parentWidget())
        if (p == m_window)
            return;
    m_pending = true;
    QPointer<QWidget> guard(m_window);
    // Queued so that a callback which closes the window does not run inside the focus change.
    // m_pending keeps it to one queued call, and the conditions are tested again because the
    // window may be hidden or the watcher suspended by then.
    QTimer::singleShot(0, this, [this, guard] {
        m_pending = false;
        if (guard && guard->isVisible() && !m_suspended)
            m_onLeft();
    });
}

} // namespace tessavel
