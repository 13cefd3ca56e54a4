#pragma once

#include <QDialog>

#include <array>

class QPushButton;

namespace tessavel {

struct ViewSettings;
class Platform;
class TextBox;

// A copy of the page in a window of its own, to select and copy from while the main window
// pages on. It keeps the text it was opened with.
class frmTempWindow final : public QDialog
{
    Q_OBJECT
public:
    frmTempWindow(const ViewSettings& settings, const QString& pageText, Platform& platform,
                  QWidget* parent);

    TextBox* txtTempWindow = nullptr;
    std::array<QPushButton*, 3> cmdTemp{};

    void cmdTemp_Click(int index);

protected:
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillTempWindow(const ViewSettings& settings, const QString& pageText);

    Platform& m_platform;
};

} // namespace tessavel
