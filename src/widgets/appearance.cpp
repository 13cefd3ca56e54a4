#include "widgets/appearance.h"

#include <QApplication>
#include <QIcon>
#include <QPalette>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>

#include <iterator>

static void initProgramResourcesOnce()
{
    // The resources live in a static library: name them so the linker keeps them.
    static bool done = false;
    if (done)
        return;
    done = true;
    Q_INIT_RESOURCE(help);
}

namespace tessavel {

void registerProgramResources()
{
    initProgramResourcesOnce();
}

namespace {

const char* const kStyle = "Fusion";

// The light look, written out rather than asked of the style: under a platform theme the
// style's own palette is the theme's (a dark one on a dark desktop). These are the colours of
// the Fusion style on a desktop without a theme; active and inactive windows look alike.
struct RoleColours
{
    QPalette::ColorRole role;
    QRgb normal;
    QRgb disabled;
};
constexpr RoleColours kLightLook[] = {
    {QPalette::WindowText, 0xff000000, 0xffbebebe},
    {QPalette::Button, 0xffefefef, 0xffefefef},
    {QPalette::Light, 0xffffffff, 0xffffffff},
    {QPalette::Midlight, 0xffcacaca, 0xffcacaca},
    {QPalette::Dark, 0xff9f9f9f, 0xffbebebe},
    {QPalette::Mid, 0xffb8b8b8, 0xffb8b8b8},
    {QPalette::Text, 0xff000000, 0xffbebebe},
    {QPalette::BrightText, 0xffffffff, 0xffffffff},
    {QPalette::ButtonText, 0xff000000, 0xffbebebe},
    {QPalette::Base, 0xffffffff, 0xffefefef},
    {QPalette::Window, 0xffefefef, 0xffefefef},
    {QPalette::Shadow, 0xff767676, 0xffb1b1b1},
    {QPalette::Highlight, 0xff308cc6, 0xff919191},
    {QPalette::HighlightedText, 0xffffffff, 0xffffffff},
    {QPalette::Link, 0xff0000ff, 0xff0000ff},
    {QPalette::LinkVisited, 0xffff00ff, 0xffff00ff},
    {QPalette::AlternateBase, 0xfff7f7f7, 0xfff7f7f7},
    {QPalette::NoRole, 0xff000000, 0xff000000},
    {QPalette::ToolTipBase, 0xffffffdc, 0xffffffdc},
    {QPalette::ToolTipText, 0xff000000, 0xff000000},
    {QPalette::PlaceholderText, 0x80000000, 0x80000000},
};
static_assert(std::size(kLightLook) == std::size_t(QPalette::NColorRoles));

} // namespace

QPalette programPalette()
{
    QPalette fixed;
    for (const RoleColours& c : kLightLook) {
        for (const auto group : {QPalette::Active, QPalette::Inactive})
            fixed.setColor(group, c.role, QColor::fromRgba(c.normal));
        fixed.setColor(QPalette::Disabled, c.role, QColor::fromRgba(c.disabled));
    }
    return fixed;
}

namespace {

// The classes a platform theme may give palettes of their own (Qt's GTK3 theme does, dark ones
// under a dark GTK theme); each of them gets the program's palette instead.
const char* const kThemedClasses[] = {
    "QToolTip",         "QAbstractButton", "QCheckBox",
    "QRadioButton",     "QHeaderView",     "QAbstractItemView",
    "QMessageBoxLabel", "QTabBar",         "QLabel",
    "QGroupBox",        "QMenu",           "QMenuBar",
    "QTextEdit",        "QTextLineEdit",   "QLineEdit",
    "QComboBox",        "QPlainTextEdit",
};

void setProgramPalettes()
{
    const QPalette palette = programPalette();
    QApplication::setPalette(palette);
    for (const char* name : kThemedClasses)
        QApplication::setPalette(palette, name);
}

// A theme change on the desktop hands out the theme's palettes again: the program's come back.
class ThemeChangeWatcher final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ThemeChange && watched->isWidgetType() && !m_pending) {
            m_pending = true;
            QTimer::singleShot(0, this, [this] {
                m_pending = false;
                setProgramPalettes();
            });
        }
        return false;
    }

private:
    bool m_pending = false;
};

} // namespace

void useProgramLook()
{
    registerProgramResources();
    if (QStyle* style = QStyleFactory::create(QString::fromLatin1(kStyle)))
        QApplication::setStyle(style);
    setProgramPalettes();
    static QPointer<ThemeChangeWatcher> watcher;
    if (!watcher) {
        watcher = new ThemeChangeWatcher(qApp);
        qApp->installEventFilter(watcher);
    }
    // One size while the program starts: the window system is handed every size of the icon,
    // each one decoded first. The others follow once the first page is shown (programIcon).
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/48x48/tessavel.png"), QSize(48, 48));
    QApplication::setWindowIcon(icon);
}

QIcon programIcon()
{
    registerProgramResources();
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1x%1/tessavel.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace tessavel
