#pragma once

#include "app/appstate.h"
#include "platform/platform.h"

namespace tessavel {

inline const QString kSettingsApp = QStringLiteral("vornik");
inline const QString kSettingsSection = QStringLiteral("Settings");
inline const QString kDefaultCommunityName =
    QStringLiteral("The Local Spiritual Assembly of the Orvanes of ");

// Reads the display settings, the community name and the bookmark table. A value that does
// not convert (a hand edit) takes its key's default; sections per page outside 1 to 10 take 4.
void LoadSettings(AppState& state, SettingsBackend& store);

// Writes every key, the empty bookmark slots included, in one write of the store.
bool SaveSettings(const AppState& state, SettingsBackend& store);

// The conversions of the stored texts, exposed for tests.
qint16 settingToInt16(const QString& text, qint16 fallback);
qint32 settingToInt32(const QString& text, qint32 fallback);
bool settingToBool(const QString& text, bool fallback);
QString settingFromVariant(const QVariant& value);

} // namespace tessavel
