#include "app/settings.h"

#include <cmath>
#include <limits>

namespace tessavel {

namespace {

template <typename T>
T settingToInt(const QString& text, T fallback)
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

QString key(const char* stem, int slot = -1)
{
    QString k = QString::fromLatin1(stem);
    if (slot >= 0)
        k += QString::number(slot);
    return k;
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

void LoadSettings(AppState& s, SettingsBackend& store)
{
    const ViewSettings d;
    auto read = [&](const QString& k, const QString& def) {
        return store.read(kSettingsApp, kSettingsSection, k, def);
    };
    ViewSettings& v = s.gSettings;
    v.FontName = read(QStringLiteral("FontName"), d.FontName);
    v.FontSize = settingToInt16(read(QStringLiteral("FontSize"), QStringLiteral("12")), d.FontSize);
    if (v.FontSize <= 0)
        v.FontSize = d.FontSize; // a size no font can take
    v.FontBold = settingToInt16(read(QStringLiteral("FontBold"), QStringLiteral("0")), d.FontBold);
    v.FontItalic = settingToInt16(read(QStringLiteral("FontItalic"), QStringLiteral("0")), d.FontItalic);
    v.ParagraphsPerPage =
        settingToInt16(read(QStringLiteral("ParagraphsPerPage"), QStringLiteral(" 4")), d.ParagraphsPerPage);
    if (v.ParagraphsPerPage < 1 || v.ParagraphsPerPage > 10)
        v.ParagraphsPerPage = 4;
    v.ForeColor = settingToInt32(read(QStringLiteral("Forecolor"), QStringLiteral("16777215")), d.ForeColor);
    v.BackColor = settingToInt32(read(QStringLiteral("BackColor"), QStringLiteral("16711680")), d.BackColor);
    v.NoteHeight = settingToInt16(read(QStringLiteral("NoteHeight"), QStringLiteral("500")), d.NoteHeight);
    v.ViewNote = settingToBool(read(QStringLiteral("ViewNote"), QStringLiteral("True")), true) ? kTrue : 0;
    s.gCommunityName = read(QStringLiteral("CommunityName"), kDefaultCommunityName);
    for (int slot = 0; slot < kBookmarkSlots; ++slot) {
        const auto i = std::size_t(slot);
        s.gBookmarkText[i] = read(key("BookMarkText", slot), QString());
        s.gBookmarkSection[i] = read(key("BookMarkSection", slot), QString());
        s.gBookmarkPage[i] = read(key("BookMarkPage", slot), QString());
        s.gBookmarkID[i] = read(key("BookMarkID", slot), QString());
    }
}

bool SaveSettings(const AppState& s, SettingsBackend& store)
{
    store.beginBatch();
    auto save = [&](const QString& k, const QString& value) {
        store.save(kSettingsApp, kSettingsSection, k, value);
    };
    const ViewSettings& v = s.gSettings;
    save(QStringLiteral("ForeColor"), QString::number(v.ForeColor));
    save(QStringLiteral("BackColor"), QString::number(v.BackColor));
    save(QStringLiteral("FontName"), v.FontName);
    save(QStringLiteral("FontSize"), QString::number(v.FontSize));
    save(QStringLiteral("FontBold"), QString::number(v.FontBold));
    save(QStringLiteral("FontItalic"), QString::number(v.FontItalic));
    save(QStringLiteral("ParagraphsPerPage"), QString::number(v.ParagraphsPerPage));
    save(QStringLiteral("NoteHeight"), QString::number(v.NoteHeight));
    save(QStringLiteral("ViewNote"), isTrue(v.ViewNote) ? QStringLiteral("True") : QStringLiteral("False"));
    save(QStringLiteral("Communityname"), s.gCommunityName);
    for (int slot = 0; slot < kBookmarkSlots; ++slot) {
        const auto i = std::size_t(slot);
        save(key("BookMarkText", slot), s.gBookmarkText[i]);
        save(key("BookMarkSection", slot), s.gBookmarkSection[i]);
        save(key("BookMarkPage", slot), s.gBookmarkPage[i]);
        save(key("BookMarkID", slot), settingFromVariant(s.gBookmarkID[i]));
    }
    return store.endBatch();
}

} // namespace tessavel
