#pragma once

#include <QDialog>

namespace extract {
class RunLog;
}

namespace app {

// What the last run did with each file: read or failed (with every reason), and how long it took.
class RunReport : public QDialog {
public:
    RunReport(const extract::RunLog& log, QWidget* parent);
};

} // namespace app
