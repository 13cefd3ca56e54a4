/*
 * Copies the font and colours of the view settings onto a widget, changing only those attributes.
 */
#include "widgets/displayfont.h"

#include "app/appstate.h"
#include "platform/colorvalue.h"

#include <QPalette>
#include <QWidget>

namespace tessavel {

void applyDisplayFont(QWidget* box, const ViewSettings& settings)
{
    // Starts from the box's own font, so attributes not set here, such as underline, stay as they
    // were.
    QFont f = box->font();
    f.setBold(isTrue(settings.FontBold));
    f.setPointSize(settings.FontSize);
    f.setFamily(settings.FontName);
    f.setItalic(isTrue(settings.FontItalic));
    box->setFont(f);
}

void applyDisplayLook(QWidget* box, const ViewSettings& settings)
{
    applyDisplayFont(box, settings);
    QPalette p = box->palette();
    // Without a colour group, setColor() covers active, inactive and disabled alike.
    p.setColor(QPalette::Text, colorFromValue(settings.ForeColor));
    p.setColor(QPalette::Base, colorFromValue(settings.BackColor));
    box->setPalette(p);
}

} // namespace tessavel
