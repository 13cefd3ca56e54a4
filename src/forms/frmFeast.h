#pragma once

#include "reader/book.h"
#include "reader/recordset.h"

#include <QDialog>

#include <array>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tessavel {

struct AppState;
class Platform;
class TextBox;

// The five-step Feast preparation wizard. It works on a connection of its own to the book
// file, so nothing it does moves the main window's record. A dialog, so that assistive
// technology presents it as one and Esc on any step leaves it as Cancel does on the last.
class frmFeast final : public QDialog
{
    Q_OBJECT
public:
    // `bookPath` is the local path of the book file the main window has open.
    frmFeast(AppState& state, Platform& platform, const QString& bookPath, QWidget* parent);
    ~frmFeast() override;

    void ShowStep();
    void cmdNext_Click(int index);
    void cmdPrevious_Click(int index);
    void cmdOutput_Click(int index);
    void cmdcancel_Click();
    bool RunTopicQuery();
    void SaveFeastDocument();

    int stepNumber() const { return StepNumber; }
    RecordSet& datFeast() { return m_records; }
    // The writing of the record current in datFeast, from this wizard's choices.
    QString composeWriting(const RecordSet& records) const;

    QLabel* lblStep = nullptr;
    QLabel* lblStepNumber = nullptr;
    std::array<QGroupBox*, 5> famFeast{};
    std::array<QLabel*, 5> lblFeast{};
    TextBox* txtCommunityName = nullptr;
    QComboBox* cmbFeastname = nullptr;
    QComboBox* cmbNumber = nullptr;
    QLineEdit* txtConcept = nullptr;
    std::array<QPushButton*, 4> cmdNext{};
    std::array<QPushButton*, 4> cmdPrevious{};
    std::array<QPushButton*, 2> cmdOutput{};
    QPushButton* cmdcancel = nullptr;

private:
    void initView();
    void Form_Load();
    void goToStep(int step);

    AppState& m_state;
    Platform& m_platform;
    std::unique_ptr<Book> m_book;
    RecordSet m_records;
    qint16 StepNumber = 1;
};

} // namespace tessavel
