#pragma once

#include <QDialog>

namespace tessavel {

class Platform;

// The About window; it closes itself as soon as another window of the program becomes active.
class frmAbout final : public QDialog
{
    Q_OBJECT
public:
    frmAbout(const Platform& platform, QWidget* parent);
};

} // namespace tessavel
