#pragma once

#include <QDialog>

#include <array>

class QComboBox;
class QPushButton;

namespace tessavel {

struct AppState;
class Platform;
class RecordSet;
class LeaveWatcher;

// The Go to page dialog. It stays in front: when another window of the program becomes
// active it beeps and shows itself again.
class frmGoto final : public QDialog
{
    Q_OBJECT
public:
    frmGoto(AppState& state, Platform& platform, RecordSet& records, QWidget* parent);

    QComboBox* cmbPage = nullptr;
    std::array<QPushButton*, 2> cmdGoto{};

    void cmdGoto_Click(int index);

protected:
    void reject() override;

private:
    void Form_Deactivate();
    void leave(bool accepted);

    AppState& m_state;
    Platform& m_platform;
    RecordSet& m_records;
    LeaveWatcher* m_watcher;
};

} // namespace tessavel
