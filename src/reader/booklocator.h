#pragma once

#include "platform/platform.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tessavel {

// The nine places the book file is looked for, in order, as the program names them.
const QStringList& bookPlaces();

// The first place that holds the book, as the program names it (so the relative name stays
// relative); nothing when no place does.
std::optional<QString> locateBook(const Platform& platform);

QString missingBookMessage();

} // namespace tessavel
