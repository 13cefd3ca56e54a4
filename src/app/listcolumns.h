#pragma once

#include <QStringList>
#include <QVariant>

namespace tessavel {

// The caption of a list's column, as a model's headerData gives it: the captions in column
// order, for the horizontal header's display role only.
inline QVariant columnCaption(const QStringList& captions, int section, Qt::Orientation orientation,
                              int role)
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= captions.size())
        return {};
    return captions[section];
}

} // namespace tessavel
