#include "widgets/sectionbox.h"

#include "widgets/appearance.h"

#include "reader/sectionlist.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QListView>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTimer>

#include <algorithm>

namespace tessavel {

namespace {

// The program's style, except that the list drops down below the box: the popup kind of list
// sizes itself by measuring every entry and placing every row before it opens.
class DropDownStyle final : public QProxyStyle
{
public:
    // On a style of the program's own kind, not the desktop's.
    DropDownStyle() : QProxyStyle(QStyleFactory::create(programStyleName())) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

SectionBox::SectionBox(QWidget* parent) : QComboBox(parent)
{
    auto* style = new DropDownStyle;
    style->setParent(this);
    setStyle(style);
    // Sized by its place in the window, never by its entries; rows of one height.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (auto* list = qobject_cast<QListView*>(view()))
        list->setUniformItemSizes(true);
}

void SectionBox::setSections(SectionListModel* sections)
{
    setModel(sections);
    auto layOut = [this] { QTimer::singleShot(0, this, [this] { view()->doItemsLayout(); }); };
    connect(sections, &SectionListModel::completed, this, layOut);
    if (sections->isComplete())
        layOut();
}

void SectionBox::showPopup()
{
    auto* sections = qobject_cast<SectionListModel*>(model());
    if (sections)
        sections->complete(); // the list shown is the whole book
    // Section numbers are digits: the widest is as wide as that many of the widest digit.
    const int chars = sections ? sections->longestLabel() : 0;
    const QFontMetrics metrics = view()->fontMetrics();
    int digit = 0;
    for (char c = '0'; c <= '9'; ++c)
        digit = std::max(digit, metrics.horizontalAdvance(QLatin1Char(c)));
    // The frame, the scroll bar and an item's padding around the text.
    const int margins = 2 * view()->frameWidth() +
                        style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view()) +
                        2 * metrics.averageCharWidth();
    view()->setMinimumWidth(chars * digit + margins);
    QComboBox::showPopup();
}

} // namespace tessavel
