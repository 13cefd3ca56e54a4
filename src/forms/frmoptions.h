#pragma once

#include "app/appstate.h"

#include <QDialog>

#include <array>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tessavel {

class LeaveWatcher;
class Platform;

// The Options dialog: edits a working copy of the display settings and hands it over only on
// OK. It closes without applying as soon as the user turns to another window of the program.
class frmoptions final : public QDialog
{
    Q_OBJECT
public:
    // `applied` runs after OK has copied the working copy into the shared settings.
    frmoptions(AppState& state, Platform& platform, std::function<void()> applied, QWidget* parent);

    QGroupBox* famGeneral = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* cboParagraphsPerPage = nullptr;
    QGroupBox* famFont = nullptr;
    QLineEdit* txtSample = nullptr;
    QPushButton* cmdChangeFont = nullptr;
    QPushButton* cmdColor = nullptr;
    QPushButton* cmdBackColor = nullptr;
    std::array<QPushButton*, 2> cmdOptions{};

    const ViewSettings& workingCopy() const { return m_work; }

    void cboParagraphsPerPage_Click();
    void cmdChangeFont_Click();
    void cmdColor_Click();
    void cmdBackColor_Click();
    void cmdOptions_Click(int index);

protected:
    void reject() override;

private:
    void LoadOptions();
    void UpdateSample();
    void Form_Deactivate();
    void leave();
    void chooseColor(qint32& field);

    AppState& m_state;
    Platform& m_platform;
    std::function<void()> m_applied;
    ViewSettings m_work;
    LeaveWatcher* m_watcher;
};

} // namespace tessavel
