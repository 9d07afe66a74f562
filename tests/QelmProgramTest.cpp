// Starts the built program on an offscreen screen of 1024 x 768 pixels.

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <string>

#include "StalledMount.h"

namespace qelm {
namespace {

/// The offscreen platform with one screen of 1024 x 768, described in a file in `folder`.
QString OffscreenPlatform(const QTemporaryDir& folder) {
    const QString config = folder.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(R"({"screens": [{"name": "s", "x": 0, "y": 0, "width": 1024, "height": 768}]})");
    }
    return QStringLiteral("offscreen:configfile=") + config;
}

/// Reads what `program` says on its error output into `errors` until it has said `text` or
/// ended; whether it has said it.
bool WaitToSay(QProcess& program, QByteArray& errors, const char* text) {
    const auto said = [&] {
        errors += program.readAllStandardError();
        return errors.contains(text);
    };
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return said() || program.state() != QProcess::Running; }, 60000));
    return said();
}

/// Runs the program of the tests of the end with `arguments` in the folder `start` until it
/// says its windows are closed, then expects it to end within a few seconds, normally; returns
/// what it said on its error output.
QByteArray RunToItsEnd(const QTemporaryDir& folder, const QString& start,
                       const QStringList& arguments) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), OffscreenPlatform(folder));
    // Built with the address checker, the leak check at the end stops every thread first,
    // which a thread waiting on a mount that never answers never lets it do.
    const QString checker = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       checker + (checker.isEmpty() ? "" : ":") + QStringLiteral("detect_leaks=0"));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(start);
    program.start(QStringLiteral(PROGRAM_END_FIXTURE), arguments);
    EXPECT_TRUE(program.waitForStarted(5000));
    QByteArray errors;
    EXPECT_TRUE(WaitToSay(program, errors, "closed\n")) << errors.toStdString();
    // A few seconds: the listing threads' end waits a second at most for a listing held.
    const bool ended = program.state() == QProcess::NotRunning || program.waitForFinished(10000);
    if (!ended) {
        program.kill();
        program.waitForFinished(5000);
    }
    errors += program.readAllStandardError();
    EXPECT_TRUE(ended) << "the program did not end once its windows were closed";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << errors.toStdString();
    return errors;
}

TEST(QelmProgram, StartsAndKeepsRunningUntilClosed) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), OffscreenPlatform(folder));
    // The program says on its error output when its windows are up and its loop runs.
    environment.insert(QStringLiteral("QELM_TEST_READY"), QStringLiteral("1"));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(folder.path());
    program.start(QStringLiteral(QELM_PATH), {});
    ASSERT_TRUE(program.waitForStarted(5000));
    QByteArray errors;
    EXPECT_TRUE(WaitToSay(program, errors, "qelm: ready\n")) << errors.toStdString();
    EXPECT_EQ(program.state(), QProcess::Running) << errors.toStdString();
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(5000));
}

// The program started in a folder that holds a mount that never answers, its file dialog shown
// there and the mount's path typed into it: it lists the other names, and once its windows are
// closed it ends, its thread that waits on the mount with it.
TEST(QelmProgram, EndsOnceItsWindowsCloseWhateverAFileSystemThatNeverAnswersHolds) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The folder the program starts in, and its dialogs with it.
    const QString start = folder.filePath(QStringLiteral("start"));
    const std::string stalledPath = (start + QStringLiteral("/stalled")).toStdString();
    std::filesystem::create_directories(stalledPath);
    QFile beside(start + QStringLiteral("/beside.json"));
    ASSERT_TRUE(beside.open(QIODevice::WriteOnly));
    beside.close();
    testing::StalledMount stalled(stalledPath);
    if (!stalled.mounted()) {
        GTEST_SKIP() << stalled.why();
    }

    const QByteArray said =
        RunToItsEnd(folder, start, {QString::fromStdString(stalledPath + "/scan.json")});
    EXPECT_TRUE(said.contains("listed: stalled|beside.json\n")) << said.toStdString();
}

// The program scanning a drive on which a file system that never answers is mounted while the
// scan lists the folder that holds it: closed, it gives the scan up and ends, the listing
// thread that waits on the mount with it.
TEST(QelmProgram, EndsOnceItsWindowsCloseWhileItsScanWaitsOnAFileSystemThatNeverAnswers) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string drive = folder.filePath(QStringLiteral("drive")).toStdString();
    std::filesystem::create_directories(drive + "/held/stalled");
    std::filesystem::create_directories(drive + "/other/deeper");
    {
        const testing::StalledMount probe(drive + "/held/stalled");
        if (!probe.mounted()) {
            GTEST_SKIP() << probe.why();
        }
    }
    RunToItsEnd(folder, QString::fromStdString(drive),
                {QStringLiteral("--scan-held"), QString::fromStdString(drive)});
    // The program's mount, its connection gone with the program.
    ::umount2((drive + "/held/stalled").c_str(), MNT_DETACH);
}

}  // namespace
}  // namespace qelm
