#pragma once

#include <QWidget>

namespace tessavel {

class Platform;

// The window shown while the main window loads.
class frmSplash final : public QWidget
{
    Q_OBJECT
public:
    explicit frmSplash(const Platform& platform);
};

} // namespace tessavel
