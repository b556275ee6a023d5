/*
 * Keeps every key under one section prefix, in either the platform's native per-user store or a
 * given INI file.
 */
#include "SettingsStore.h"

#include <QSettings>

namespace base {
namespace {
const QString kSection = QStringLiteral("Tabulynx");
}

SettingsStore::SettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Norvessa")))
{
}

SettingsStore::SettingsStore(const QString& iniFile)
    : settings_(std::make_unique<QSettings>(iniFile, QSettings::IniFormat))
{
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::read(const QString& key, const QString& defaultValue) const
{
    const QString path = kSection + QLatin1Char('/') + key;
    // contains tells a missing key from one stored as empty text, which is returned as it is.
    return settings_->contains(path) ? settings_->value(path).toString() : defaultValue;
}

void SettingsStore::write(const QString& key, const QString& text)
{
    settings_->setValue(kSection + QLatin1Char('/') + key, text);
    // Syncing on each write puts every value into permanent storage at once.
    settings_->sync();
}

} // namespace base
