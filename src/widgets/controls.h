#pragma once

#include <QFont>
#include <QPlainTextEdit>
#include <QString>

class QPushButton;
class QWidget;

namespace tessavel {

// A list entry on one line: line breaks inside a text shown as blanks.
QString oneLine(QString text);

// True for the windows the platform opens for the program (message boxes and common dialogs):
// they are not windows of the program's own when a window reacts to being left.
bool isCommonDialog(const QWidget* window);

// A multi-line text box whose text, selection start and selection length count a line break
// as the two characters CR LF, as the page and note texts are composed. Tab and Shift+Tab move
// the focus on, as in any other control; Ctrl+Tab types a tab character.
class TextBox final : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    qsizetype selStart() const;
    qsizetype selLength() const;
    void setSel(qsizetype start, qsizetype length);
    QString selText() const;
    // Holds lines of more than a few thousand characters in several blocks of the document,
    // joined again in text(): the editor lays out a whole block at every key, and a line of
    // megabytes would take seconds each time. Such a text has no undo.
    void setSplitsLongLines(bool on) { m_splitLongLines = on; }
    // Room at the left of the text for what is drawn beside it (the section numbers).
    void setLeftMargin(int pixels) { setViewportMargins(pixels, 0, 0, 0); }
    // The document position of an index into text().
    qsizetype documentPosition(qsizetype index) const { return toDocument(index); }

Q_SIGNALS:
    void mouseMoved();
    void focusLost();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    qsizetype toDocument(qsizetype index) const;
    qsizetype fromDocument(qsizetype position) const;
    bool hasSplitLines() const;
    // Inserts text ('\n' between lines) at the cursor, long lines in several blocks.
    void insertSplitting(QTextCursor& cursor, const QString& text);

    bool m_splitLongLines = false;
};

} // namespace tessavel
