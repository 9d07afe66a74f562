// Starts the built program on an offscreen screen of 1024 x 768 pixels.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace qelm {
namespace {

// The folder is declared before the process, so it is removed only after the process object is
// gone and the program no longer runs in it.
TEST(QelmProgram, StartsAndKeepsRunningUntilClosed) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString config = folder.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"screens": [{"name": "s", "x": 0, "y": 0, "width": 1024, "height": 768}]})");
    // Closing flushes the buffered text, which the program must find complete when it starts.
    file.close();

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                       QStringLiteral("offscreen:configfile=") + config);
    // The program says on its error output when its windows are up and its loop runs.
    environment.insert(QStringLiteral("QELM_TEST_READY"), QStringLiteral("1"));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(folder.path());
    program.start(QStringLiteral(QELM_PATH), {});
    ASSERT_TRUE(program.waitForStarted(5000));
    QByteArray errors;
    // Each read returns only the bytes that came since the last one. They are gathered so that a
    // line arriving in two pieces is still found.
    const auto ready = [&] {
        errors += program.readAllStandardError();
        return errors.contains("qelm: ready\n");
    };
    // Ends early if the program dies, instead of waiting out the minute.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return ready() || program.state() != QProcess::Running; }, 60000));
    // Reads once more, for output that arrived just before the wait ended.
    EXPECT_TRUE(ready()) << errors.toStdString();
    EXPECT_EQ(program.state(), QProcess::Running) << errors.toStdString();
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(5000));
}

}  // namespace
}  // namespace qelm
