#include "Run.h"
#include "Usage.h"
#include "base/Paths.h"

#include <QCoreApplication>

#include <cstdio>

#include <unistd.h>

int main(int argc, char** argv)
{
    // Results go out in large pieces when no person watches them appear.
    if (!::isatty(STDOUT_FILENO)) {
        static char buffer[1 << 16];
        std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    }
    // Arguments are taken as given: a file's name need not be UTF-8.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << base::decodePath(QByteArray(argv[i]));
    QCoreApplication application(argc, argv);
    const cli::Command command = cli::parseArguments(args);
    if (command.kind == cli::Command::Kind::Help) {
        std::fputs(cli::kUsage, stdout);
        return 0;
    }
    if (command.kind == cli::Command::Kind::UsageError)
        return cli::usageError(command.usageError);
    return cli::run(command.options);
}
