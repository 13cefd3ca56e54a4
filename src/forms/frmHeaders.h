#pragma once

#include "search/headers.h"

#include <QDialog>

class QGroupBox;
class QListWidget;
class QPushButton;

namespace tessavel {

class LeaveWatcher;
class Platform;
class RecordSet;
struct AppState;

// The headers index: one line per section from the page shown onward (or of a query's result),
// to jump to a section. It stays in front: when another window of the program becomes active
// it beeps and shows itself again. Built afresh each time it is opened.
class frmHeaders final : public QDialog
{
    Q_OBJECT
public:
    frmHeaders(AppState& state, Platform& platform, RecordSet& records, QWidget* parent);

    QGroupBox* famList = nullptr;
    QListWidget* lstAll = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdAll = nullptr;

    const HeaderList& headers() const { return m_list; }

    void goToSelected();

protected:
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Deactivate();
    void unload();

    AppState& m_state;
    Platform& m_platform;
    RecordSet& m_records;
    HeaderList m_list;
    LeaveWatcher* m_watcher = nullptr;
    bool m_unloaded = false;
    bool m_enterPressed = false; // an Enter went down in the list (its release goes to the entry)
};

} // namespace tessavel
