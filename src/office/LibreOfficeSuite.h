#pragma once

#include "Office.h"

#include <memory>

namespace office {

// The LibreOffice backend. It starts its own headless office on a private profile the first
// time one is needed, keeps it for later files, starts a new one when the old one has died,
// and ends it when the suite object goes away.
class LibreOfficeSuite : public Suite {
public:
    // programDir is the office's "program" folder (where soffice and fundamentalrc live).
    explicit LibreOfficeSuite(QString programDir = defaultProgramDir());
    ~LibreOfficeSuite() override;

    LibreOfficeSuite(const LibreOfficeSuite&) = delete;
    LibreOfficeSuite& operator=(const LibreOfficeSuite&) = delete;

    bool isReachable() override;
    std::unique_ptr<Document> loadHidden(const QString& path) override;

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
