#pragma once

#include "Office.h"
#include "OfficeProcess.h"
#include "odf/LocaleFacts.h"

#include <memory>

namespace office {

// The LibreOffice backend: the UNO calls that load and read documents, on an office kept by
// OfficeProcess. The office is started the first time one is needed and kept for later files; a
// new one replaces it when it has died or was ended for passing a file's bounds (that file is not
// loaded again), and it ends when the suite object goes away.
class LibreOfficeSuite : public Suite {
public:
    // programDir is the office's "program" folder (where soffice and fundamentalrc live).
    explicit LibreOfficeSuite(QString programDir = defaultProgramDir());
    ~LibreOfficeSuite() override;

    LibreOfficeSuite(const LibreOfficeSuite&) = delete;
    LibreOfficeSuite& operator=(const LibreOfficeSuite&) = delete;

    // What one file may cost the office; a file past either bound fails with the bound as its reason.
    void setBounds(const Bounds& bounds);

    bool isReachable() override;
    bool unavailable() const override;
    std::unique_ptr<Document> loadHidden(const QString& path) override;

    // The facts of a locale (language and country codes) as the office's own locale data gives
    // them, starting the office if need be. The currency is the one its number formats of the
    // locale use, as it fills an empty currency symbol.
    odf::LocaleFacts localeFacts(const QString& language, const QString& country);

    // Ends the office process (politely, then by force); the next load starts a new one.
    void shutdown();
    // Process group of the running office (launcher and office), or 0 when none runs.
    qint64 processGroup() const;

    // The installed office's program folder, unless TABULYNX_OFFICE_PROGRAM names another.
    static QString defaultProgramDir();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace office
