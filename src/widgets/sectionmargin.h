#pragma once

#include "reader/page.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace tessavel {

class TextBox;

// The narrow strip at the left of the page box: each section's number at its first line and a
// mark where the section has a note. Drawn, never part of the page text; a click on a number
// makes that section current.
class SectionMargin final : public QWidget
{
    Q_OBJECT
public:
    struct Section
    {
        PageSection place;
        QString number;
    };
    struct Label
    {
        QString number;
        int row = -1;
        int top = 0; // in the page box's viewport, as its first line's top
        int height = 0;
        bool note = false;
    };

    SectionMargin(TextBox& page, std::function<bool(int row)> hasNote,
                  std::function<void(int row)> clicked);

    void setSections(std::vector<Section> sections);
    // On or off: off, the page box gets its whole width back.
    void setShown(bool shown);
    bool isShown() const { return m_shown; }
    // The labels as drawn now: those whose line is in view.
    QList<Label> labels() const;
    // Follows the page box's size and font.
    void relayout();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int widthFor() const;

    TextBox& m_page;
    std::function<bool(int)> m_hasNote;
    std::function<void(int)> m_clicked;
    std::vector<Section> m_sections;
    bool m_shown = true;
};

} // namespace tessavel
