#pragma once

#include "search/query.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace tessavel {

class frmMain;
class LeaveWatcher;

// The query dialog: up to seven texts joined by AND and OR narrow the book to the sections that
// hold them. It is left only through OK or Cancel: when another window of the program becomes
// active it loads itself again (terms kept, connectors back to AND) in front.
class frmQuery final : public QDialog
{
    Q_OBJECT
public:
    explicit frmQuery(frmMain& main);

    QGroupBox* famQuery = nullptr;
    QCheckBox* chkHeader = nullptr;
    std::array<QLineEdit*, kQueryBoxes> txtQuery{};
    std::array<QComboBox*, kQueryBoxes - 1> cboAndOr{};
    std::array<QPushButton*, 3> cmdQuery{};

    void cmdQuery_Click(int index);
    void RunQuery();
    void ShowQueryResult(const QString& mode);

protected:
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void Form_Unload();
    void Form_Deactivate();
    void leave();
    std::optional<Condition> buildQuery() const;

    frmMain& m_main;
    LeaveWatcher* m_watcher = nullptr;
    bool m_unloaded = false;
};

} // namespace tessavel
