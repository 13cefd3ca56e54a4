/*
 * Keeps the visited places as one list with an index into it, and turns both into text and back.
 * m_current is -1 exactly while the list is empty and a valid index otherwise; arrive, move and
 * fromText all keep to that.
 */
#include "app/history.h"

#include <algorithm>

namespace tessavel {

void PlaceHistory::arrive(const QString& section, bool jumped)
{
    // When the page that back() chose is then reported here, this return keeps the places ahead of
    // it.
    if (m_current >= 0 && m_places.at(m_current) == section)
        return;
    // A step overwrites the current place; the very first arrival is added even if it was a step.
    if (!jumped && m_current >= 0) {
        m_places[m_current] = section;
        return;
    }
    // The places ahead are a path not taken any more.
    while (m_places.size() > m_current + 1)
        m_places.removeLast();
    m_places.append(section);
    while (m_places.size() > kLimit)
        m_places.removeFirst();
    m_current = int(m_places.size()) - 1;
}

std::optional<QString> PlaceHistory::back(const std::function<bool(const QString&)>& reachable)
{
    return move(-1, reachable);
}

std::optional<QString> PlaceHistory::forward(const std::function<bool(const QString&)>& reachable)
{
    return move(1, reachable);
}

std::optional<QString> PlaceHistory::move(int direction,
                                          const std::function<bool(const QString&)>& reachable)
{
    // Places that reachable refuses stay in the list, and m_current changes only on success. From
    // C in A, B, C with B refused, back gives A.
    for (int i = m_current + direction; i >= 0 && i < m_places.size(); i += direction) {
        // The page shown may be that place already (a step went back onto it): not a move.
        if (m_places.at(i) == currentPlace())
            continue;
        if (reachable(m_places.at(i))) {
            m_current = i;
            return m_places.at(i);
        }
    }
    return std::nullopt;
}

namespace {

QString escaped(QString place)
{
    // The percent sign goes first, or the one in a new %2C would be escaped again.
    return place.replace(QLatin1Char('%'), QLatin1String("%25"))
        .replace(QLatin1Char(','), QLatin1String("%2C"));
}

QString unescaped(QString place)
{
    // The reverse order of escaped(): a place "%2C" is stored as "%252C", and undoing %25 first
    // would turn it into a comma.
    return place.replace(QLatin1String("%2C"), QLatin1String(","), Qt::CaseInsensitive)
        .replace(QLatin1String("%25"), QLatin1String("%"));
}

} // namespace

QString PlaceHistory::toText() const
{
    if (m_places.isEmpty())
        return QString();
    QStringList parts{QString::number(m_current)};
    for (const QString& place : m_places)
        parts.append(escaped(place));
    return parts.join(QLatin1Char(','));
}

PlaceHistory PlaceHistory::fromText(const QString& text)
{
    PlaceHistory h;
    const QStringList parts = text.split(QLatin1Char(','));
    bool ok = false;
    const int current = parts.first().trimmed().toInt(&ok);
    if (!ok || parts.size() < 2)
        return h;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString place = unescaped(parts.at(i));
        if (!place.isEmpty())
            h.m_places.append(place);
    }
    while (h.m_places.size() > kLimit)
        h.m_places.removeFirst();
    // The clamp below needs a place, or its upper bound would be -1. It brings a stray index into
    // range: "7,A,B" makes B current.
    if (h.m_places.isEmpty())
        return PlaceHistory();
    h.m_current = std::clamp(current, 0, int(h.m_places.size()) - 1);
    return h;
}

} // namespace tessavel
