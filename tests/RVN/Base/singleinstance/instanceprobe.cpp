// Builds a guard for the key given as argument and prints "running" or "alone". With "hold" as
// second argument it keeps the guard until its standard input closes.
#include "RVNSingleInstance.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    RVNUniqueAppInstance guard(QString::fromLocal8Bit(argv[1]));
    std::puts(guard.isRunning() ? "running" : "alone");
    std::fflush(stdout);
    if (argc > 2 && qstrcmp(argv[2], "hold") == 0) {
        char buffer[64];
        while (std::fgets(buffer, sizeof buffer, stdin)) { }
    }
    return 0;
}
