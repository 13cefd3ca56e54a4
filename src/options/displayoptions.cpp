/*
 * Moves display choices into the ViewSettings fields and, for the font, back out again. Numbers
 * are brought into range before they are stored, and bold and italic are converted between bool
 * and the 16-bit flags of the settings.
 */
#include "options/displayoptions.h"

#include <algorithm>
#include <cmath>

namespace tessavel {

qint16 roundFontSize(double points)
{
    // NaN would pass through the clamp below unchanged, and converting it to qint16 is undefined;
    // infinities end here too.
    if (!std::isfinite(points))
        return 1;
    double whole = std::floor(points);
    const double fraction = points - whole;
    // 10.5 stays 10 since 10 is even, 11.5 becomes 12, and 10.6 becomes 11.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0))
        whole += 1.0;
    // A size of nothing would leave the boxes unreadable; the field holds 16 bits.
    return qint16(std::clamp(whole, 1.0, 32767.0));
}

void applyFontPreset(ViewSettings& settings, int preset)
{
    // An index outside the table takes the nearest end: -1 gives 10 points, 9 gives 30.
    const auto i = std::size_t(std::clamp(preset, 0, int(kFontSizePresets.size()) - 1));
    settings.FontSize = kFontSizePresets[i];
}

void setSectionsPerPage(ViewSettings& settings, int sections)
{
    settings.ParagraphsPerPage = qint16(std::clamp(sections, 1, kMaxSectionsPerPage));
}

FontChoice fontChoiceOf(const ViewSettings& settings)
{
    return FontChoice{settings.FontName, double(settings.FontSize), isTrue(settings.FontBold),
                      isTrue(settings.FontItalic)};
}

void takeFontChoice(ViewSettings& settings, const FontChoice& choice)
{
    settings.FontName = choice.name;
    settings.FontSize = roundFontSize(choice.size);
    settings.FontBold = choice.bold ? kTrue : qint16(0);
    settings.FontItalic = choice.italic ? kTrue : qint16(0);
}

} // namespace tessavel
