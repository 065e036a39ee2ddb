// The yardstick of a bot at rest: a program that does nothing but read a file's size once per
// poll interval. bench/scale.sh runs as many of these as it runs bots and compares their CPU with
// the idle bots'.
//
//   idle_reference_bench --file games_mp.log [--interval-ms 2000] [--seconds 120] [--plain]
//
// By default a Qt widgets application on the platform Qt picks (offscreen in the scale bench), as
// the bot is, whose precise timer reads the size; with --plain a loop of nanosleep and stat,
// without Qt. Either ends by itself after --seconds.

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include <time.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

std::uintmax_t SizeOf(const std::filesystem::path& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Reads a file's size once per interval and nothing else."));
    parser.addHelpOption();
    parser.addOption(QCommandLineOption(QStringLiteral("file"), QStringLiteral("The file."),
                                        QStringLiteral("path")));
    parser.addOption(QCommandLineOption(QStringLiteral("interval-ms"),
                                        QStringLiteral("Milliseconds between reads; 2000."),
                                        QStringLiteral("ms"), QStringLiteral("2000")));
    parser.addOption(QCommandLineOption(QStringLiteral("seconds"),
                                        QStringLiteral("Seconds to run; 120."), QStringLiteral("s"),
                                        QStringLiteral("120")));
    parser.addOption(QCommandLineOption(QStringLiteral("plain"),
                                        QStringLiteral("A sleep and stat loop, without Qt.")));
    parser.process(app);
    const std::filesystem::path path(parser.value(QStringLiteral("file")).toStdString());
    const int interval = parser.value(QStringLiteral("interval-ms")).toInt();
    const int seconds = parser.value(QStringLiteral("seconds")).toInt();
    if (path.empty() || interval <= 0 || seconds <= 0) {
        std::fputs("idle_reference_bench: --file, a positive --interval-ms and --seconds\n",
                   stderr);
        return 2;
    }
    volatile std::uintmax_t seen = 0;  // keeps the read
    if (parser.isSet(QStringLiteral("plain"))) {
        const long long rounds = static_cast<long long>(seconds) * 1000 / interval;
        const timespec pause{interval / 1000, (interval % 1000) * 1000000L};
        for (long long i = 0; i < rounds; ++i) {
            nanosleep(&pause, nullptr);
            seen = SizeOf(path);
        }
        return 0;
    }
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] { seen = SizeOf(path); });
    timer.start(interval);
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    return QApplication::exec();
}
