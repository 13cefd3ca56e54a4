/*
 * Gives the program the same style, colours and window icon whatever the desktop has set.
 * useProgramLook applies all three, and the icon code registers the resources first because its
 * images are read from them.
 */
#include "forms/appearance.h"

#include <QApplication>
#include <QIcon>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

// Stands outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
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
}

QPalette programPalette()
{
    QStyle* fusion = QStyleFactory::create(QString::fromLatin1(kStyle));
    const QPalette standard = fusion ? fusion->standardPalette() : QPalette(Qt::lightGray);
    delete fusion;
    // Setting every role one by one marks it as chosen, so palette resolving does not replace it
    // with a system colour.
    QPalette fixed;
    for (int g = 0; g < int(QPalette::NColorGroups); ++g) {
        for (int r = 0; r < int(QPalette::NColorRoles); ++r) {
            const auto group = QPalette::ColorGroup(g);
            const auto role = QPalette::ColorRole(r);
            fixed.setColor(group, role, standard.color(group, role));
        }
    }
    return fixed;
}

void useProgramLook()
{
    registerProgramResources();
    if (QStyle* style = QStyleFactory::create(QString::fromLatin1(kStyle)))
        QApplication::setStyle(style);
    // Set after the style, since changing the style can change the palette.
    QApplication::setPalette(programPalette());
    QApplication::setWindowIcon(programIcon());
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
