#include "widgets/appearance.h"

#include <QApplication>
#include <QHash>
#include <QIcon>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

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

// The program's icon, decoded when asked. Qt's own engine keeps every size it has handed out
// (about 350 KB once the window system has had them all), and its image reader, left to find
// the format, loads every image plugin to ask whether it reads PNG. The small sizes, asked for
// by every window as it is made, are kept; the large ones are decoded again when asked.
class ProgramIconEngine final : public QIconEngine
{
    static constexpr int kLargestKept = 64;

public:
    explicit ProgramIconEngine(QList<int> sizes) : m_sizes(std::move(sizes)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap drawn = scaledPixmap(rect.size() * scale, mode, state, scale);
        const QSizeF logical = drawn.deviceIndependentSize();
        const QPointF at(rect.x() + (rect.width() - logical.width()) / 2,
                         rect.y() + (rect.height() - logical.height()) / 2);
        painter->drawPixmap(at, drawn);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = sourceSide(size);
        return QSize(side, side).scaled(size, Qt::KeepAspectRatio).boundedTo(QSize(side, side));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        if (size.isEmpty() || m_sizes.isEmpty())
            return QPixmap();
        const int side = sourceSide(size);
        const QSize wanted = actualSize(size, mode, state);
        const bool keep = side <= kLargestKept && wanted == QSize(side, side);
        if (keep) {
            const auto kept = m_kept.constFind(side);
            if (kept != m_kept.cend())
                return *kept;
        }
        QImageReader reader(QStringLiteral(":/icons/%1x%1/tessavel.png").arg(side), "png");
        reader.setAutoDetectImageFormat(false);
        QImage image = reader.read();
        if (image.isNull())
            return QPixmap();
        if (image.size() != wanted)
            image = image.scaled(wanted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPixmap drawn = QPixmap::fromImage(std::move(image));
        if (keep)
            m_kept.insert(side, drawn);
        return drawn;
    }

    // As QIcon asks it: the size is in the device's pixels already.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        QPixmap drawn = pixmap(size, mode, state);
        drawn.setDevicePixelRatio(scale);
        return drawn;
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const int side : m_sizes)
            sizes.append(QSize(side, side));
        return sizes;
    }

    QString key() const override { return QStringLiteral("tessavel-program"); }
    bool isNull() override { return m_sizes.isEmpty(); }
    QIconEngine* clone() const override { return new ProgramIconEngine(m_sizes); }

private:
    // The smallest shipped size that covers the request, else the largest.
    int sourceSide(const QSize& size) const
    {
        const int wanted = std::max(size.width(), size.height());
        int side = 0;
        for (const int shipped : m_sizes) {
            side = shipped;
            if (shipped >= wanted)
                break;
        }
        return side;
    }

    QList<int> m_sizes; // ascending
    QHash<int, QPixmap> m_kept;
};

// A style icon asked of the base style only when it is first drawn or measured.
class DeferredStyleIcon final : public QIconEngine
{
public:
    DeferredStyleIcon(const QStyle* style, QStyle::StandardPixmap which, Qt::LayoutDirection dir)
        : m_style(style), m_which(which), m_direction(dir)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        // The size is in the device's pixels, as QIcon asks it.
        return icon().pixmap(size / scale, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    // The style has a picture for every icon deferred here.
    bool isNull() override { return false; }
    QIconEngine* clone() const override
    {
        auto* copy = new DeferredStyleIcon(m_style, m_which, m_direction);
        copy->m_icon = m_icon;
        return copy;
    }

private:
    const QIcon& icon()
    {
        if (!m_icon) {
            // The style it came from may have been replaced since; the one in use then answers.
            const QStyle* style = m_style ? m_style.data() : QApplication::style();
            QStyleOption option;
            option.direction = m_direction;
            m_icon = style->standardIcon(m_which, &option, nullptr);
        }
        return *m_icon;
    }

    QPointer<const QStyle> m_style;
    QStyle::StandardPixmap m_which;
    Qt::LayoutDirection m_direction;
    std::optional<QIcon> m_icon;
};

// The program's style. Every menu bar asks at once for the icon of its overflow button, shown
// only when the menus do not fit; that picture was the one decoded at start by Qt's own reader,
// which first loads every image plugin. It is now decoded when it is first drawn.
class ProgramStyle final : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override
    {
        if (which != SP_ToolBarHorizontalExtensionButton &&
            which != SP_ToolBarVerticalExtensionButton)
            return QProxyStyle::standardIcon(which, option, widget);
        const Qt::LayoutDirection direction = option   ? option->direction
                                              : widget ? widget->layoutDirection()
                                                       : QGuiApplication::layoutDirection();
        return QIcon(new DeferredStyleIcon(baseStyle(), which, direction));
    }
};

} // namespace

void useProgramLook()
{
    registerProgramResources();
    // The menus stay in the window on every desktop, where the keys and the screen reader find
    // them. Each menu bar would otherwise ask the session bus, and wait for its answer, whether
    // the desktop shows a menu of its own at the top of the screen.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    if (QStyle* style = QStyleFactory::create(QString::fromLatin1(kStyle)))
        QApplication::setStyle(new ProgramStyle(style));
    setProgramPalettes();
    static QPointer<ThemeChangeWatcher> watcher;
    if (!watcher) {
        watcher = new ThemeChangeWatcher(qApp);
        qApp->installEventFilter(watcher);
    }
    // One size while the program starts: the window system is handed every size of the icon,
    // each one decoded first. The others follow once the first page is shown (programIcon).
    QApplication::setWindowIcon(QIcon(new ProgramIconEngine({48})));
}

QString programStyleName()
{
    const QStyle* style = QApplication::style();
    if (const auto* proxy = qobject_cast<const QProxyStyle*>(style))
        style = proxy->baseStyle();
    return style->name();
}

QIcon programIcon()
{
    registerProgramResources();
    return QIcon(new ProgramIconEngine({16, 22, 24, 32, 48, 64, 128, 256}));
}

} // namespace tessavel
