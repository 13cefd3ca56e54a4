#pragma once

#include <QDialog>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tessavel {

class Platform;
class RecordSet;
class TextBox;

// The note search: stays at the top right of the screen beside the main window and moves the
// main window's record set to the sections whose note holds the text, then selects the text in
// the note box when that can take the focus.
class frmNoteSearch final : public QDialog
{
    Q_OBJECT
public:
    frmNoteSearch(Platform& platform, RecordSet& records, TextBox& noteBox,
                  std::function<bool()> noteBoxCanTakeFocus, QWidget* parent);

    QLabel* lblNoteSearch = nullptr;
    QLineEdit* txtNoteSearch = nullptr;
    // 0 Find First, 1 Close, 2 Find Next, 3 Find Previous
    std::array<QPushButton*, 4> cmdNoteSearch{};

    void cmdNoteSearch_Click(int index);
    // Left edge on the screen's right edge less the window's width, top edge on the screen's top.
    void placeAtTopRight();

Q_SIGNALS:
    // A note holds the text: said with its place, since the page may not have changed.
    void noteFound(const QString& text);

protected:
    void reject() override;
    void showEvent(QShowEvent* event) override;

private:
    Platform& m_platform;
    RecordSet& m_records;
    TextBox& m_noteBox;
    std::function<bool()> m_noteBoxCanTakeFocus;
    bool m_placedShown = false;
};

} // namespace tessavel
