#include "widgets/controls.h"

#include <QAbstractPrintDialog>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QTextBlock>
#include <QWidget>

namespace tessavel {

QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

bool isCommonDialog(const QWidget* window)
{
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
constexpr qsizetype kBlockChars = 4096;

bool hasLongLine(const QString& text)
{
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
    qsizetype end = from + kBlockChars;
    if (end >= line.size())
        return line.size();
    const qsizetype blank = line.lastIndexOf(QLatin1Char(' '), end - 1);
    if (blank > from + kBlockChars / 2)
        return blank + 1;
    if (line.at(end).isLowSurrogate())
        --end;
    return end;
}

bool goesOn(const QTextBlock& b)
{
    return b.userState() == kGoesOn && b.next().isValid();
}

// Appends `text` with each `lineBreak` written as CR LF, in one pass: QString::replace() with a
// longer replacement moves the rest of the string again every thousand hits, which for a note
// of megabytes of short lines takes longer than writing it to the file.
void appendWithCrLf(QString& out, QStringView text, QChar lineBreak)
{
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(lineBreak); at >= 0; at = text.indexOf(lineBreak, from)) {
        out.append(text.sliced(from, at - from));
        out.append(QLatin1String("\r\n"));
        from = at + 1;
    }
    out.append(text.sliced(from));
}

QString withCrLf(const QString& text, QChar lineBreak)
{
    const qsizetype breaks = text.count(lineBreak);
    if (breaks == 0)
        return text;
    QString out;
    out.reserve(text.size() + breaks);
    appendWithCrLf(out, text, lineBreak);
    return out;
}

// A block's text as toPlainText() gives it, with its line separators as CR LF.
void appendBlockText(QString& out, const QTextBlock& b)
{
    QString t = b.text();
    t.replace(QChar::Nbsp, QLatin1Char(' '));
    appendWithCrLf(out, t, QChar::LineSeparator);
}

} // namespace

QString TextBox::text() const
{
    if (!hasSplitLines())
        return withCrLf(toPlainText(), QLatin1Char('\n'));
    QString t;
    // Room for a CR LF in place of each block's end: the string is not moved while it grows.
    t.reserve(qsizetype(document()->characterCount()) + document()->blockCount());
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        appendBlockText(t, b);
        if (b.next().isValid() && !goesOn(b))
            t += QLatin1String("\r\n");
    }
    return t;
}

void TextBox::setText(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The same text again (mostly a walk over records without notes) leaves the box as a fresh
    // setting would, without setting it: each setting tells a screen reader of a whole new
    // text, and in a flood of those it drops what it is told next.
    if (!hasSplitLines() && document()->characterCount() - 1 == t.size() && toPlainText() == t) {
        if (m_splitLongLines)
            setUndoRedoEnabled(true);
        document()->clearUndoRedoStacks();
        moveCursor(QTextCursor::Start);
        return;
    }
    if (!m_splitLongLines || !hasLongLine(t)) {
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
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        qsizetype from = 0;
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
        insertPlainText(QStringLiteral("\t"));
        event->accept();
        return;
    }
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
    mime->setText(selText().replace(QLatin1String("\r\n"), QLatin1String("\n")));
    return mime;
}

qsizetype TextBox::toDocument(qsizetype index) const
{
    if (hasSplitLines()) {
        qsizetype model = 0;
        for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
            const qsizetype length = b.length() - 1;
            if (index <= model + length)
                return b.position() + (index - model);
            model += length;
            if (b.next().isValid() && !goesOn(b)) {
                if (index < model + 2)
                    return b.next().position(); // inside a CR LF: after it
                model += 2;
            }
        }
        return document()->characterCount() - 1;
    }
    // Each line break before the index is two characters in the text and one in the document.
    const QString doc = toPlainText();
    qsizetype modelPos = 0;
    qsizetype docPos = 0;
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
    return fromDocument(c.selectionEnd()) - fromDocument(c.selectionStart());
}

void TextBox::setSel(qsizetype start, qsizetype length)
{
    QTextCursor c = textCursor();
    const qsizetype a = toDocument(start);
    const qsizetype b = toDocument(start + std::max<qsizetype>(length, 0));
    c.setPosition(int(a));
    c.setPosition(int(b), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

QString TextBox::selText() const
{
    if (hasSplitLines())
        return text().mid(selStart(), selLength());
    return withCrLf(textCursor().selectedText(), QChar::ParagraphSeparator);
}

void TextBox::mouseMoveEvent(QMouseEvent* event)
{
    Q_EMIT mouseMoved();
    QPlainTextEdit::mouseMoveEvent(event);
}

void TextBox::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    Q_EMIT focusLost();
}

} // namespace tessavel
