#pragma once

// A benchmark that writes files takes their path only by an option of its
// own: Google Benchmark takes its --benchmark_* options first, and whatever
// is left besides that option ends the run before anything is written, so
// that another program's option is never taken for a path.

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace benchargs {

// The VALUE of --NAME=VALUE, empty when it is not given. Any other argument,
// or the option without a value, prints a usage line and exits with status 2.
inline QString pathOption(int& argc, char** argv, const char* name, const char* value)
{
    benchmark::Initialize(&argc, argv);
    const std::string prefix = std::string("--") + name + '=';
    QString path;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0 && argv[i][prefix.size()] != '\0') {
            path = QString::fromLocal8Bit(argv[i] + prefix.size());
            continue;
        }
        const QByteArray program = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName().toLocal8Bit();
        std::fprintf(stderr, "%s: unknown argument: %s\n", program.constData(), argv[i]);
        std::fprintf(stderr, "usage: %s [--%s=%s] [--benchmark_...]\n", program.constData(), name, value);
        std::exit(2);
    }
    return path;
}

} // namespace benchargs
