#pragma once

#include "QtPrinters.h"
#include "office/LibreOfficeSuite.h"

#include <QString>

#include <gtest/gtest.h>

// One real office per test binary, started on first use and ended when the binary ends.
office::LibreOfficeSuite& sharedOffice();
// The suite the window's tests read through: the office alone or, with TABULYNX_TEST_ENGINE=auto,
// the built-in reader wherever it is exact and the office for the rest, as the window reads by
// default. The modes' tests run both ways.
office::Suite& windowSuite();

// Path of a fixture file kept in tests/fixtures.
QString fixture(const QString& name);

// The shared corpus of real-world files, or an empty text when it is not present here.
QString corpusDir();

struct CorpusFile {
    QString path;
    bool deliberatelyBroken; // the manifest marks it damaged, degenerate, encrypted or not ODF
};
// The corpus's files as its manifest lists them; empty when the corpus is absent.
std::vector<CorpusFile> corpusFiles();

// Pids of the office processes (soffice.bin) in a process group.
std::vector<int> officePids(qint64 group);
