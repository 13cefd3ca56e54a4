#pragma once

#include <QDialog>

#include <array>
#include <functional>

class QGroupBox;
class QListWidget;
class QPushButton;

namespace tessavel {

struct AppState;
class Platform;
class RecordSet;

// The choice of the Feast's writings among the sections on the theme. The wizard shows it
// modally; OK turns each ticked section into one writing, in list order.
class frmFeastSelect final : public QDialog
{
    Q_OBJECT
public:
    // `compose` makes the writing of the record current in `records`.
    using Compose = std::function<QString(const RecordSet&)>;
    frmFeastSelect(AppState& state, Platform& platform, RecordSet& records, Compose compose,
                   QWidget* parent);

    void FillFeastList();
    void cmdFeastSelect_Click(int index);

    QGroupBox* famFeast = nullptr;
    QListWidget* lstFeast = nullptr;
    std::array<QPushButton*, 2> cmdFeastSelect{};

    // The ID of the record at each list position; one slot beyond the list's limit.
    std::array<qint64, 501> FeastIDs{};

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    AppState& m_state;
    Platform& m_platform;
    RecordSet& m_records;
    Compose m_compose;
};

} // namespace tessavel
