/*
 * Moves the program's settings between the application state and a text store, driven by one table
 * of rows. Each row pairs its keys with a member of the state, a kind that selects the conversion,
 * a default text and sometimes a check. Loading and saving walk the same table inside one batch of
 * the store. The functions that save on behalf of the user interface share a flag in the state, so
 * that a lasting failure is reported once and not at each change.
 */
#include "app/settings.h"

#include "app/appstate.h"

#include <QTimer>

#include <cmath>
#include <limits>
#include <type_traits>

namespace tessavel {

namespace {

// Accepts the words for true and false as -1 and 0, then whole numbers, then decimals. Text that
// is none of these, or a number outside T's range, gives the fallback: for a qint16, "12.5"
// becomes 12 and "40000" the fallback.
template <typename T> T settingToInt(const QString& text, T fallback)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return T(-1);
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return T(0);
    bool ok = false;
    // A double holds each 32-bit value exactly, so passing through it does not disturb the range
    // test for the types used here.
    double v = double(t.toLongLong(&ok));
    if (!ok) {
        v = t.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return fallback;
        v = std::nearbyint(v); // halves go to the even number, as the default rounding mode does
    }
    // Must come before the cast, because converting a double that does not fit the integer type is
    // undefined behaviour.
    if (v < double(std::numeric_limits<T>::min()) || v > double(std::numeric_limits<T>::max()))
        return fallback;
    return T(v);
}

} // namespace

qint16 settingToInt16(const QString& text, qint16 fallback)
{
    return settingToInt<qint16>(text, fallback);
}

qint32 settingToInt32(const QString& text, qint32 fallback)
{
    return settingToInt<qint32>(text, fallback);
}

// A number counts as true unless it is zero, so "-1" and "1" both read as true. Other text, the
// empty text included, gives the fallback.
bool settingToBool(const QString& text, bool fallback)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v != 0 : fallback;
}

QString settingFromVariant(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    return value.toString();
}

namespace {

bool positive(qint32 v)
{
    return v > 0; // a size no font can take otherwise
}

// Used as a row's check: a number outside the range is replaced by the row's default, not moved to
// the nearest limit.
bool sectionsPerPageInRange(qint32 v)
{
    return v >= 1 && v <= kMaxSectionsPerPage;
}

// The state's field a row names, as a T; a row whose member is not a T names none.
template <typename T, typename State> auto* fieldPointer(const SettingRow& row, State& s)
{
    using P = std::conditional_t<std::is_const_v<State>, const T*, T*>;
    // The visitor is instantiated for each alternative of the member variant, and all branches
    // must return the same type, hence the explicit P. Only the array alternatives use row.slot,
    // so a row for an array member needs a valid slot; the -1 of the other rows is not used as an
    // index.
    return std::visit(
        [&](auto m) -> P {
            using M = decltype(m);
            if constexpr (std::is_same_v<M, T ViewSettings::*>)
                return &(s.gSettings.*m);
            else if constexpr (std::is_same_v<M, T AppState::*>)
                return &(s.*m);
            else if constexpr (std::is_same_v<M, std::array<T, kBookmarkSlots> AppState::*>)
                return &(s.*m)[std::size_t(row.slot)];
            else
                return nullptr;
        },
        row.member);
}

// Callers choose T from the row's kind: QString for Text, qint16 for Int16 and Flag, qint32 for
// Int32, QVariant for Variant. A new row must pair its kind with a member of that type, or there
// is no field to refer to.
template <typename T, typename State> auto& fieldAs(const SettingRow& row, State& s)
{
    auto* p = fieldPointer<T>(row, s);
    Q_ASSERT(p); // the table pairs each kind with a member of its type
    return *p;
}

// Leaves the default text empty; buildTable fills it in once all rows exist.
SettingRow row(const QString& readKey, const QString& writtenKey, SettingMember member,
               SettingKind kind, bool (*check)(qint32) = nullptr, int slot = -1)
{
    return SettingRow{readKey, writtenKey, member, slot, kind, QString(), check};
}

QList<SettingRow> buildTable()
{
    namespace k = settingKeys;
    using K = SettingKind;
    using V = ViewSettings;
    // The order here is the order in which keys are written. Two read keys differ from the written
    // ones in letter case only, which the store ignores when it compares names.
    QList<SettingRow> rows{
        row(QStringLiteral("Forecolor"), k::ForeColor, &V::ForeColor, K::Int32),
        row(k::BackColor, k::BackColor, &V::BackColor, K::Int32),
        row(k::FontName, k::FontName, &V::FontName, K::Text),
        row(k::FontSize, k::FontSize, &V::FontSize, K::Int16, positive),
        row(k::FontBold, k::FontBold, &V::FontBold, K::Int16),
        row(k::FontItalic, k::FontItalic, &V::FontItalic, K::Int16),
        row(k::ParagraphsPerPage, k::ParagraphsPerPage, &V::ParagraphsPerPage, K::Int16,
            sectionsPerPageInRange),
        row(k::NoteHeight, k::NoteHeight, &V::NoteHeight, K::Int16),
        row(k::ViewNote, k::ViewNote, &V::ViewNote, K::Flag),
        row(QStringLiteral("CommunityName"), k::CommunityName, &AppState::gCommunityName, K::Text),
        row(k::LastSection, k::LastSection, &AppState::gLastSection, K::Text),
        row(k::PlaceHistory, k::PlaceHistory, &AppState::gPlaceHistory, K::Text),
        row(k::ShowSectionNumbers, k::ShowSectionNumbers, &V::ShowSectionNumbers, K::Flag),
    };
    // Each slot adds four rows whose keys end in its number, so slot 3 yields "BookMarkText3"
    // through "BookMarkID3".
    for (int slot = 0; slot < kBookmarkSlots; ++slot) {
        const QString n = QString::number(slot);
        const auto bookmark = [&](const QString& stem, SettingMember member, SettingKind kind) {
            rows.append(row(stem + n, stem + n, member, kind, nullptr, slot));
        };
        bookmark(k::BookmarkText, &AppState::gBookmarkText, K::Text);
        bookmark(k::BookmarkSection, &AppState::gBookmarkSection, K::Text);
        bookmark(k::BookmarkPage, &AppState::gBookmarkPage, K::Text);
        bookmark(k::BookmarkID, &AppState::gBookmarkID, K::Variant);
    }
    // Each default is the value of a fresh state (written once, in ViewSettings), and the
    // community name's own.
    AppState fresh;
    fresh.gCommunityName = kDefaultCommunityName;
    // settingText needs only a row's kind, member and slot, so it can run on rows that have no
    // default yet. Defaults therefore have the same textual form as saved values.
    for (SettingRow& r : rows)
        r.defaultText = settingText(r, fresh);
    return rows;
}

} // namespace

const QList<SettingRow>& settingTable()
{
    // Built on the first call and kept for the life of the program, so the reference stays valid.
    // buildTable must not call settingTable, since that would re-enter this initialisation.
    static const QList<SettingRow> table = buildTable();
    return table;
}

QString settingText(const SettingRow& row, const AppState& s)
{
    switch (row.kind) {
    case SettingKind::Text:
        return fieldAs<QString>(row, s);
    case SettingKind::Int16:
        return QString::number(fieldAs<qint16>(row, s));
    case SettingKind::Int32:
        return QString::number(fieldAs<qint32>(row, s));
    case SettingKind::Flag:
        return isTrue(fieldAs<qint16>(row, s)) ? QStringLiteral("True") : QStringLiteral("False");
    case SettingKind::Variant:
        return settingFromVariant(fieldAs<QVariant>(row, s));
    }
    return QString();
}

// The reverse of settingText. Text and Variant rows take the text as it is, while numbers and
// flags fall back to the row's default when the text does not convert.
void applySettingText(const SettingRow& row, const QString& text, AppState& s)
{
    // A number that does not convert, or that the row's check refuses, takes the default.
    const auto number = [&row, &text](auto convert, auto fallback) {
        // The fallback covers both failures: text that does not convert, and a number that
        // converts but is refused. A font size of "0" converts, fails the check and becomes the
        // default size.
        auto v = convert(text, fallback);
        if (row.check && !row.check(qint32(v)))
            v = fallback;
        return v;
    };
    switch (row.kind) {
    case SettingKind::Text:
        fieldAs<QString>(row, s) = text;
        return;
    case SettingKind::Int16:
        fieldAs<qint16>(row, s) = number(settingToInt16, settingToInt16(row.defaultText, 0));
        return;
    case SettingKind::Int32:
        fieldAs<qint32>(row, s) = number(settingToInt32, settingToInt32(row.defaultText, 0));
        return;
    case SettingKind::Flag:
        fieldAs<qint16>(row, s) =
            settingToBool(text, settingToBool(row.defaultText, false)) ? kTrue : 0;
        return;
    case SettingKind::Variant:
        // The variant now holds a string, even an empty one, so a slot that was invalid before
        // saving is a valid variant after loading.
        fieldAs<QVariant>(row, s) = text;
        return;
    }
}

QList<StoredSetting> storedSettings(const AppState& s)
{
    QList<StoredSetting> out;
    for (const SettingRow& row : settingTable())
        out.append({row.writtenKey, settingText(row, s)});
    return out;
}

QList<StoredSetting> defaultSettings()
{
    QList<StoredSetting> out;
    for (const SettingRow& row : settingTable())
        out.append({row.writtenKey, row.defaultText});
    return out;
}

void LoadSettings(AppState& s, SettingsBackend& store)
{
    // One batch: the store reads its file once for all the keys.
    store.beginBatch();
    // Every row is assigned, so values already in the state are overwritten; a key the store lacks
    // arrives as the row's default text.
    for (const SettingRow& row : settingTable())
        applySettingText(
            row, store.read(kSettingsApp, kSettingsSection, row.readKey, row.defaultText), s);
    store.endBatch();
}

bool SaveSettings(const AppState& s, SettingsBackend& store)
{
    store.beginBatch();
    for (const StoredSetting& setting : storedSettings(s))
        store.save(kSettingsApp, kSettingsSection, setting.key, setting.text);
    // The batch's result is the only sign of failure passed on; results of single saves are not
    // looked at.
    return store.endBatch();
}

QString settingsNotSavedMessage(const QString& location, const QString& reason, bool atExit)
{
    const QString where = location.isEmpty() ? QStringLiteral("the settings file") : location;
    QString text = QStringLiteral("Your settings could not be saved in %1.").arg(where);
    if (!reason.isEmpty())
        text += QStringLiteral("\r\n\r\n") + reason;
    text += atExit ? QStringLiteral("\r\n\r\nThe display settings, bookmarks and community name "
                                    "changed in this session are lost now that the program ends.")
                   : QStringLiteral("\r\n\r\nThe display settings, bookmarks and community name "
                                    "you change are kept only until the program ends. Make the "
                                    "file or its folder writable, or free some space, and they "
                                    "are saved with your next change.");
    return text;
}

// Returns whether the save succeeded, whether or not a message was due. A success clears the flag,
// so a later failure is reported again.
bool storeSettings(AppState& s, Platform& platform, QObject* context)
{
    SettingsBackend& store = platform.settings();
    if (SaveSettings(s, store)) {
        s.settingsFailureTold = false;
        return true;
    }
    if (s.settingsFailureTold)
        return false;
    // Set before the message appears, so another failed save in the meantime does not queue a
    // second one.
    s.settingsFailureTold = true;
    // Composed now, because the store's last error may have changed by the time the message is
    // shown.
    const QString text =
        settingsNotSavedMessage(store.location(kSettingsApp), store.lastError(), false);
    // A zero timer fires once control is back in the event loop. The platform is captured by
    // reference and must outlive the pending call; the text is captured by value.
    QTimer::singleShot(0, context, [&platform, text] {
        platform.showMessage(text, kTitle, MsgIcon::Exclamation);
    });
    return false;
}

bool storeSettingsAtExit(AppState& s, Platform& platform)
{
    SettingsBackend& store = platform.settings();
    if (SaveSettings(s, store))
        return true;
    // The message is shown directly, since a timer would need an event loop that still runs. A
    // failure already reported during the session is not reported again.
    if (!s.settingsFailureTold) {
        s.settingsFailureTold = true;
        platform.showMessage(
            settingsNotSavedMessage(store.location(kSettingsApp), store.lastError(), true), kTitle,
            MsgIcon::Exclamation);
    }
    return false;
}

} // namespace tessavel
