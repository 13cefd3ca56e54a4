#include "reader/booklocator.h"

namespace tessavel {

namespace {
const QString kShortName = QStringLiteral("vornik");
const QString kFileName = QStringLiteral("vornik.mdb");
} // namespace

const QStringList& bookPlaces()
{
    static const QStringList places = [] {
        const QString sub = kShortName + QLatin1Char('\\') + kFileName;
        return QStringList{
            QStringLiteral("c:\\") + sub,
            QStringLiteral("d:\\") + sub,
            kFileName,
            QStringLiteral("c:\\qelvar\\") + sub,
            QStringLiteral("d:\\qelvar\\") + sub,
            QStringLiteral("c:\\zintrop\\") + sub,
            QStringLiteral("d:\\zintrop\\") + sub,
            QStringLiteral("c:\\vetrin\\") + sub,
            QStringLiteral("d:\\vetrin\\") + sub,
        };
    }();
    return places;
}

std::optional<QString> locateBook(const Platform& platform)
{
    for (const QString& place : bookPlaces()) {
        if (platform.fileExists(place))
            return place;
    }
    return std::nullopt;
}

QString missingBookMessage()
{
    return QStringLiteral("Unable to find: ") + kFileName +
           QStringLiteral("\r\n\r\nPlease make sure it is in the same directory as this program.");
}

} // namespace tessavel
