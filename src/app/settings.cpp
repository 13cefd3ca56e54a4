#include "app/settings.h"

#include <QHash>
#include <QTimer>

#include <cmath>
#include <limits>

namespace tessavel {

namespace {

template <typename T> T settingToInt(const QString& text, T fallback)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return T(-1);
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return T(0);
    bool ok = false;
    double v = double(t.toLongLong(&ok));
    if (!ok) {
        v = t.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return fallback;
        v = std::nearbyint(v); // halves go to the even number, as the default rounding mode does
    }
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

QList<StoredSetting> storedSettings(const AppState& s)
{
    namespace k = settingKeys;
    const ViewSettings& v = s.gSettings;
    QList<StoredSetting> out{
        {k::ForeColor, QString::number(v.ForeColor)},
        {k::BackColor, QString::number(v.BackColor)},
        {k::FontName, v.FontName},
        {k::FontSize, QString::number(v.FontSize)},
        {k::FontBold, QString::number(v.FontBold)},
        {k::FontItalic, QString::number(v.FontItalic)},
        {k::ParagraphsPerPage, QString::number(v.ParagraphsPerPage)},
        {k::NoteHeight, QString::number(v.NoteHeight)},
        {k::ViewNote, isTrue(v.ViewNote) ? QStringLiteral("True") : QStringLiteral("False")},
        {k::CommunityName, s.gCommunityName},
    };
    for (int slot = 0; slot < kBookmarkSlots; ++slot) {
        const auto i = std::size_t(slot);
        out.append({k::BookmarkText + QString::number(slot), s.gBookmarkText[i]});
        out.append({k::BookmarkSection + QString::number(slot), s.gBookmarkSection[i]});
        out.append({k::BookmarkPage + QString::number(slot), s.gBookmarkPage[i]});
        out.append({k::BookmarkID + QString::number(slot), settingFromVariant(s.gBookmarkID[i])});
    }
    return out;
}

QList<StoredSetting> defaultSettings()
{
    AppState fresh;
    fresh.gCommunityName = kDefaultCommunityName;
    return storedSettings(fresh);
}

void LoadSettings(AppState& s, SettingsBackend& store)
{
    namespace k = settingKeys;
    const ViewSettings d;
    QHash<QString, QString> text;
    // One batch: the store reads its file once for all the keys.
    store.beginBatch();
    for (const StoredSetting& def : defaultSettings())
        text.insert(def.key, store.read(kSettingsApp, kSettingsSection, def.key, def.text));
    store.endBatch();
    ViewSettings& v = s.gSettings;
    v.FontName = text.value(k::FontName);
    v.FontSize = settingToInt16(text.value(k::FontSize), d.FontSize);
    if (v.FontSize <= 0)
        v.FontSize = d.FontSize; // a size no font can take
    v.FontBold = settingToInt16(text.value(k::FontBold), d.FontBold);
    v.FontItalic = settingToInt16(text.value(k::FontItalic), d.FontItalic);
    v.ParagraphsPerPage = settingToInt16(text.value(k::ParagraphsPerPage), d.ParagraphsPerPage);
    if (v.ParagraphsPerPage < 1 || v.ParagraphsPerPage > 10)
        v.ParagraphsPerPage = 4;
    v.ForeColor = settingToInt32(text.value(k::ForeColor), d.ForeColor);
    v.BackColor = settingToInt32(text.value(k::BackColor), d.BackColor);
    v.NoteHeight = settingToInt16(text.value(k::NoteHeight), d.NoteHeight);
    v.ViewNote = settingToBool(text.value(k::ViewNote), isTrue(d.ViewNote)) ? kTrue : 0;
    s.gCommunityName = text.value(k::CommunityName);
    for (int slot = 0; slot < kBookmarkSlots; ++slot) {
        const auto i = std::size_t(slot);
        const QString n = QString::number(slot);
        s.gBookmarkText[i] = text.value(k::BookmarkText + n);
        s.gBookmarkSection[i] = text.value(k::BookmarkSection + n);
        s.gBookmarkPage[i] = text.value(k::BookmarkPage + n);
        s.gBookmarkID[i] = text.value(k::BookmarkID + n);
    }
}

bool SaveSettings(const AppState& s, SettingsBackend& store)
{
    store.beginBatch();
    for (const StoredSetting& setting : storedSettings(s))
        store.save(kSettingsApp, kSettingsSection, setting.key, setting.text);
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

bool StoreSettings(AppState& s, Platform& platform, QObject* context)
{
    SettingsBackend& store = platform.settings();
    if (SaveSettings(s, store)) {
        s.settingsFailureTold = false;
        return true;
    }
    if (s.settingsFailureTold)
        return false;
    s.settingsFailureTold = true;
    const QString text =
        settingsNotSavedMessage(store.location(kSettingsApp), store.lastError(), false);
    QTimer::singleShot(0, context, [&platform, text] {
        platform.showMessage(text, kTitle, MsgIcon::Exclamation);
    });
    return false;
}

bool StoreSettingsAtExit(AppState& s, Platform& platform)
{
    SettingsBackend& store = platform.settings();
    if (SaveSettings(s, store))
        return true;
    if (!s.settingsFailureTold) {
        s.settingsFailureTold = true;
        platform.showMessage(
            settingsNotSavedMessage(store.location(kSettingsApp), store.lastError(), true), kTitle,
            MsgIcon::Exclamation);
    }
    return false;
}

} // namespace tessavel
