#pragma once

#include <QDialog>

class QPushButton;
class QTextBrowser;

namespace tessavel {

// The help window: the program's own help text, read beside the main window. It stays open
// while the user goes back to the book, so that the two can be read together.
class frmHelp final : public QDialog
{
    Q_OBJECT
public:
    explicit frmHelp(QWidget* parent = nullptr);

    // The help text as shipped inside the program.
    static QString helpHtml();

    // Puts the caret at the start of the next (or previous) heading; false at the last one.
    bool moveToHeading(bool forward);

    QTextBrowser* txtHelp = nullptr;
    QPushButton* cmdClose = nullptr;
};

} // namespace tessavel
