// The toolkit's own share of a start, which the start-up benchmark measures beside the program:
// a plain window of the login window's size with a line of text, and nothing of the program's.
// Prints "bare window shown, processor N ms" as the program prints its login window's line.
#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <cstdio>
#include <ctime>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("用户登录"));
    window.resize(590, 420);
    window.show();
    QTimer::singleShot(0, [] {
        std::printf("bare window shown, processor %ld ms\n", long(std::clock() * 1000.0 / CLOCKS_PER_SEC));
        std::fflush(stdout);
    });
    return QApplication::exec();
}
