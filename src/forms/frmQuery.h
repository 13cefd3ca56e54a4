#pragma once

#include "search/query.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace tessavel {

class LeaveWatcher;
class Platform;
class RecordSet;
struct AppState;

// What the query asks of the main window.
struct QueryActions
{
    std::function<void()> showHeaders; // the result as a headers index
    std::function<void()> showPage;    // the main window shown with its page composed anew
    std::function<void()> backToMain;  // Cancel: the main window active again
};

// The query dialog: up to seven texts joined by AND and OR narrow the book to the sections that
// hold them. It is left only through OK or Cancel: when another window of the program becomes
// active it loads itself again (terms kept, connectors back to AND) in front.
class frmQuery final : public QDialog
{
    Q_OBJECT
public:
    frmQuery(AppState& state, Platform& platform, RecordSet& records, QLineEdit& findBox,
             QueryActions actions, QWidget* parent);

    QGroupBox* famQuery = nullptr;
    QCheckBox* chkHeader = nullptr;
    std::array<QLineEdit*, kQueryTerms> txtQuery{};
    std::array<QComboBox*, kQueryTerms - 1> cboAndOr{};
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

    AppState& m_state;
    Platform& m_platform;
    RecordSet& m_records;
    QLineEdit& m_findBox; // takes the first term, for Next to find it on the pages
    QueryActions m_actions;
    LeaveWatcher* m_watcher = nullptr;
    bool m_unloaded = false;
};

} // namespace tessavel
