// Starts the built program on an offscreen screen of 1024 x 768 pixels.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace qelm {
namespace {

// Whether the program's main thread sleeps waiting for events: it has built and shown its
// windows, handled every event posted meanwhile and reached its message loop.
bool WaitsForEvents(const QProcess& program) {
    QFile wchan(QStringLiteral("/proc/%1/wchan").arg(program.processId()));
    return wchan.open(QIODevice::ReadOnly) && wchan.readAll().contains("poll");
}

TEST(QelmProgram, StartsAndKeepsRunningUntilClosed) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString config = folder.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"screens": [{"name": "s", "x": 0, "y": 0, "width": 1024, "height": 768}]})");
    file.close();

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                       QStringLiteral("offscreen:configfile=") + config);
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(folder.path());
    program.start(QStringLiteral(QELM_PATH), {});
    ASSERT_TRUE(program.waitForStarted(5000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return program.state() != QProcess::Running || WaitsForEvents(program); }, 30000));
    EXPECT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(5000));
}

}  // namespace
}  // namespace qelm
