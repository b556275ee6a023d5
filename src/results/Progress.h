#pragma once

#include <QString>

namespace results {

// A progress bar with a caption inside it.
class Progress {
public:
    virtual ~Progress() = default;
    virtual void setValue(int value) = 0;
    virtual void setCaption(const QString& caption) = 0;
};

} // namespace results
