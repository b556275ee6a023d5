#pragma once

#include <QString>

#include <memory>

class QSettings;

namespace base {

// Named text values under application "Norvessa", section "Tabulynx".
class SettingsStore {
public:
    // The person's own store.
    SettingsStore();
    // A store kept in one file, for tests and portable use.
    explicit SettingsStore(const QString& iniFile);
    ~SettingsStore();

    // The stored text, or defaultValue when the key has none. An empty stored text is returned as empty.
    QString read(const QString& key, const QString& defaultValue = {}) const;
    // Stores the text, replacing any earlier value; empty text is stored, not removed.
    void write(const QString& key, const QString& text);

private:
    std::unique_ptr<QSettings> settings_;
};

} // namespace base
