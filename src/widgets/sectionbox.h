#pragma once

#include <QComboBox>

namespace tessavel {

class SectionListModel;

// The section list ("To Section..."): a drop-down of up to a million entries that opens as fast
// as one of ten. Its popup is a plain list below the box, as wide as the widest section number
// needs, so nothing is measured entry by entry when it opens.
class SectionBox final : public QComboBox
{
public:
    explicit SectionBox(QWidget* parent);

    // Shows the sections of the list; once the whole book is in it, the list is laid out from
    // the event loop, so that not even the first opening waits for that.
    void setSections(SectionListModel* sections);
    void showPopup() override;
};

} // namespace tessavel
