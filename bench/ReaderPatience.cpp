// An application that answers a screen reader late: a window with a list of three rows whose main
// thread, told on its standard input a number of milliseconds, holds for that long. Driven by
// bench/reader-patience.sh, which asks it about a row meanwhile and times the answer.
#include <QApplication>
#include <QListWidget>
#include <QSocketNotifier>
#include <QThread>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QListWidget list;
    list.setAccessibleName(QStringLiteral("Pages"));
    list.addItems({QStringLiteral("General"), QStringLiteral("Alerts"), QStringLiteral("About")});
    list.show();
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app] {
        char line[32] = {};
        if (read(STDIN_FILENO, line, sizeof line - 1) <= 0) {
            QApplication::quit();
            return;
        }
        QThread::msleep(static_cast<unsigned long>(std::strtoul(line, nullptr, 10)));
        std::printf("held %s", line);
        std::fflush(stdout);
    });
    return QApplication::exec();
}
