#pragma once

#include "app/appstate.h"
#include "platform/platform.h"

#include <QList>

class QObject;

namespace tessavel {

inline const QString kSettingsApp = QStringLiteral("vornik");
inline const QString kSettingsSection = QStringLiteral("Settings");
inline const QString kDefaultCommunityName =
    QStringLiteral("The Local Spiritual Assembly of the Orvanes of ");

// The keys of the store, each under the one spelling that stored files hold. The store compares
// names without letter case, so files that spell a key otherwise are read all the same.
namespace settingKeys {
inline const QString FontName = QStringLiteral("FontName");
inline const QString FontSize = QStringLiteral("FontSize");
inline const QString FontBold = QStringLiteral("FontBold");
inline const QString FontItalic = QStringLiteral("FontItalic");
inline const QString ParagraphsPerPage = QStringLiteral("ParagraphsPerPage");
inline const QString ForeColor = QStringLiteral("ForeColor");
inline const QString BackColor = QStringLiteral("BackColor");
inline const QString NoteHeight = QStringLiteral("NoteHeight");
inline const QString ViewNote = QStringLiteral("ViewNote");
inline const QString CommunityName = QStringLiteral("Communityname");
// The bookmark keys take the slot's digit after the stem: "BookMarkText0" to "BookMarkID9".
inline const QString BookmarkText = QStringLiteral("BookMarkText");
inline const QString BookmarkSection = QStringLiteral("BookMarkSection");
inline const QString BookmarkPage = QStringLiteral("BookMarkPage");
inline const QString BookmarkID = QStringLiteral("BookMarkID");
} // namespace settingKeys

// One stored value: its key, and the text the store holds for it (the default is the text of a
// fresh state, so each default is written once, in ViewSettings and kDefaultCommunityName).
struct StoredSetting
{
    QString key;
    QString text;
};
// Every stored value of a state, in the order they are written.
QList<StoredSetting> storedSettings(const AppState& state);
// The texts a store that holds nothing gives.
QList<StoredSetting> defaultSettings();

// Reads the display settings, the community name and the bookmark table. A value that does
// not convert (a hand edit) takes its key's default; sections per page outside 1 to 10 take 4.
void LoadSettings(AppState& state, SettingsBackend& store);

// Writes every key, the empty bookmark slots included, in one write of the store.
bool SaveSettings(const AppState& state, SettingsBackend& store);

// Saves the store as soon as what it holds changes, so that nothing the user set waits for a
// clean exit. When the store cannot be written the user is told once (again only after a
// save has succeeded in between), after the current event has ended: the caller may be a
// button's handler. `context` ends the pending message if it goes first.
bool StoreSettings(AppState& state, Platform& platform, QObject* context);

// At exit: saves the store and, when it cannot be written and the user has not been told yet,
// tells them now what is lost.
bool StoreSettingsAtExit(AppState& state, Platform& platform);

// What the user is told when the store cannot be written.
QString settingsNotSavedMessage(const QString& location, const QString& reason, bool atExit);

// The conversions of the stored texts, exposed for tests.
qint16 settingToInt16(const QString& text, qint16 fallback);
qint32 settingToInt32(const QString& text, qint32 fallback);
bool settingToBool(const QString& text, bool fallback);
QString settingFromVariant(const QVariant& value);

} // namespace tessavel
