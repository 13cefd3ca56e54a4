#pragma once

#include <QDialog>

#include <array>
#include <functional>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace tessavel {

struct AppState;
class Platform;
class RecordSet;

// The Add Bookmark dialog: a description for the section current in the main window.
class frmAddBookMark final : public QDialog
{
    Q_OBJECT
public:
    // added() runs after a bookmark went into the table (the main window rebuilds its menu).
    frmAddBookMark(AppState& state, Platform& platform, RecordSet& records,
                   std::function<void()> added, QWidget* parent);

    QGroupBox* famAddBookMark = nullptr;
    QLineEdit* txtAddBookMark = nullptr;
    std::array<QPushButton*, 2> cmdAddBookMark{};

    void cmdAddBookMark_Click(int index);

protected:
    void reject() override;

private:
    AppState& m_state;
    Platform& m_platform;
    RecordSet& m_records;
    std::function<void()> m_added;
};

} // namespace tessavel
