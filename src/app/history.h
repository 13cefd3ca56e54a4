#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tessavel {

// The places the reader has been, as a web browser keeps them: a list of sections (the first
// section of each page shown) and the one being read now. A jump adds a place after the current
// one and drops those ahead of it; a step to the next or previous page only moves the current
// place along. Back and forward skip what cannot be reached now (a place outside the query in
// force) but keep it, so that it is there again once the query is gone.
class PlaceHistory
{
public:
    static constexpr int kLimit = 100;

    // The page now shows `section`; `jumped` when it came there by anything but a step.
    void arrive(const QString& section, bool jumped);

    // The place back or forward that `reachable` takes, which becomes the current one; nothing
    // when there is none (the list is then as it was).
    std::optional<QString> back(const std::function<bool(const QString&)>& reachable);
    std::optional<QString> forward(const std::function<bool(const QString&)>& reachable);

    const QStringList& places() const { return m_places; }
    int current() const { return m_current; }
    QString currentPlace() const { return m_current >= 0 ? m_places.at(m_current) : QString(); }

    // The list as the settings store keeps it: the current place's index, then the places,
    // separated by commas (a comma or percent sign in a section number is written %2C, %25).
    QString toText() const;
    // What toText() wrote; a text that is not such a list gives an empty history.
    static PlaceHistory fromText(const QString& text);

    bool operator==(const PlaceHistory&) const = default;

private:
    std::optional<QString> move(int direction,
                                const std::function<bool(const QString&)>& reachable);

    QStringList m_places;
    int m_current = -1;
};

} // namespace tessavel
