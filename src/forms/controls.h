#pragma once

#include "platform/colorvalue.h"
#include "platform/platform.h"

#include <QFont>
#include <QPlainTextEdit>
#include <QString>

class QPushButton;
class QWidget;

namespace tessavel {

// Places a widget at a position and size given in twips (relative to its parent).
void placeTwips(QWidget* widget, int left, int top, int width, int height);
void moveTwips(QWidget* widget, int left, int top);
void resizeTwips(QWidget* widget, int width, int height);

// A named push button at a place given in twips.
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption, int left,
                        int top, int width, int height);

// The hourglass for as long as it lives, however the action ends.
struct WaitCursor
{
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// A font of a fractional point size (the designs use sizes such as 9.75 and 15.75).
QFont fontOf(const QString& family, double points);

// The font of every window's controls (not of the page and note boxes, which take the display
// settings): the windows are laid out in twips for a small sans-serif face, and this one fills
// the same room, whatever font the desktop gives the program. Set on each window, so that a
// larger desktop font does not push the captions out of their fixed places.
// `designPoints` is a size of the designs' face; the same room in this one is a little smaller.
QFont controlFont(double designPoints = 8.25);
void useControlFont(QWidget* window);

// A list entry on one line: line breaks inside a text shown as blanks.
QString oneLine(QString text);

// Centres a window on the screen.
void CenterForm(QWidget* form, const Platform& platform);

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

#include "forms/leavewatcher.h"
