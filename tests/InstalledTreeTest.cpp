// The tree that cmake --install makes, installed into QELM_INSTALLED by the tests' set-up:
// where each file lands, the desktop's own checks of the desktop entry, the metadata and the
// manual pages, the installed programs' --version and --help, and the help file that the
// installed program finds.

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QXmlStreamReader>
#include <ostream>

#include "ElfDynamic.h"
#include "FakeMachine.h"
#include "app/AppIcon.h"
#include "app/HelpFile.h"
#include "app/TForm1.h"
#include "engine/ScanOptions.h"
#include "platform/Version.h"
#include "testsupport/MemoryFileSystem.h"
#include "views/windows/HelpViewer.h"
#include "views/windows/TFormV.h"

// Failures show texts, not their code units.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace qelm {
namespace {

// QELM_INSTALLED has to be defined as a string literal when this is compiled, since QStringLiteral
// takes nothing else. The constants here are initialised from top to bottom, so Prefix and Id must
// stay above the paths made from them.
const QString Prefix = QStringLiteral(QELM_INSTALLED);
const QString Id = QString::fromLatin1(ApplicationId);
const QString Version = QString::fromLatin1(ProgramVersion);

// `path` is relative to the prefix and has no leading slash: "bin/qelm" becomes Prefix +
// "/bin/qelm".
QString Installed(const QString& path) {
    return Prefix + QStringLiteral("/") + path;
}

// The id is filled in before Installed adds the prefix, so a "%1" in the prefix itself would be
// left as it is.
const QString DesktopEntry = Installed(QStringLiteral("share/applications/%1.desktop").arg(Id));
const QString Metainfo = Installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(Id));
const QString Icon = Installed(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(Id));
const QString QelmPage = Installed(QStringLiteral("share/man/man1/qelm.1"));
const QString ScanPage = Installed(QStringLiteral("share/man/man1/qelm-scan.1"));

// The status stays -1 unless the program ended normally in time, so a check for 0 also fails for
// one that did not start, crashed or hung.
struct ProgramRun {
    int status = -1;
    QString out;
    QString err;
};

// Blocks until the program ends or the wait runs out. What it had written by then is returned
// either way, so a failing check can show it; a process still running is killed when `process` is
// destroyed.
ProgramRun RunProgram(
    const QString& program, const QStringList& arguments,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ProgramRun run;
    // The wait fails if the program cannot be started or still runs after 60000 ms. A crash counts
    // as finished too, and its exit code means nothing, hence the second condition.
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit) {
        run.status = process.exitCode();
    }
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// A file that is missing or cannot be read gives the same empty bytes as an empty one, so a test
// has to ask for some content before it may conclude anything from a text being absent.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// The keys of the desktop entry's main group.
QMap<QString, QString> DesktopKeys(const QString& path) {
    QMap<QString, QString> keys;
    bool inMainGroup = false;
    for (const QString& line : QString::fromUtf8(FileBytes(path)).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('['))) {
            // Each group header switches the collecting on or off, so a "Name" in a later group
            // cannot replace the main group's. The whole line is compared: a trailing blank would
            // keep the group from being recognised.
            inMainGroup = line == QStringLiteral("[Desktop Entry]");
        } else if (inMainGroup && line.contains(QLatin1Char('='))) {
            // The first equals sign divides the line, so a value may hold more of them: "Exec=a
            // b=c" gives the key "Exec" and the value "a b=c". Blanks around the sign are not
            // trimmed.
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            keys.insert(line.left(equals), line.mid(equals + 1));
        }
    }
    return keys;
}

/// The texts of the metadata's elements, by element name and language ("summary", or
/// "summary@ja"), and the version of its release as "release.version".
QMultiMap<QString, QString> MetainfoTexts(const QString& path) {
    // A multimap, because names such as "p" may occur many times; value() then returns the text
    // inserted last.
    QMultiMap<QString, QString> texts;
    // `open` and `text` are stacks kept in step, with one entry each for every element begun and
    // not yet ended. Whatever pushes or pops one must do the same to the other.
    QStringList open;
    QStringList text;
    QXmlStreamReader xml(FileBytes(path));
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
            case QXmlStreamReader::StartElement: {
                const QString lang = xml.attributes().value(QStringLiteral("xml:lang")).toString();
                open << xml.name().toString() + (lang.isEmpty() ? QString() : "@" + lang);
                text << QString();
                // Stored at the start tag, while the element's key is still on top of the stack.
                // The version in the XML declaration is not caught, as that comes as a
                // StartDocument token.
                if (xml.attributes().hasAttribute(QStringLiteral("version"))) {
                    texts.insert(open.last() + QStringLiteral(".version"),
                                 xml.attributes().value(QStringLiteral("version")).toString());
                }
                break;
            }
            case QXmlStreamReader::Characters:
                // Text can arrive in several pieces, so it is appended, and to the innermost open
                // element: "<p>a<em>b</em>c</p>" gives "ac" for p and "b" for em.
                text.last() += xml.text();
                break;
            case QXmlStreamReader::EndElement:
                // simplified() turns the line breaks and indentation of the XML source into single
                // blanks. An element that holds just other elements is entered with an empty text.
                texts.insert(open.takeLast(), text.takeLast().simplified());
                break;
            default:
                break;
        }
    }
    // atEnd() is also true after a parse error, so malformed XML ends the loop early; this check
    // is what makes that a failure.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return texts;
}

// Looks along the PATH. The tests that need an outside tool skip themselves without it, so a
// machine that lacks one still passes.
bool Have(const char* tool) {
    return !QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty();
}

TEST(InstalledTree, PutsEachFileWhereTheDesktopLooks) {
    QStringList files;
    // Hidden and System bring in dot files, dangling links and the like, so that a stray one is
    // noticed. Folders are walked through but not listed, so an extra empty folder would go
    // unseen.
    QDirIterator it(Prefix, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << QDir(Prefix).relativeFilePath(it.next());
    }
    files.sort();
    QStringList expected = {
        QStringLiteral("bin/qelm"),
        QStringLiteral("bin/qelm-scan"),
        QStringLiteral("lib/systemd/user/qelm-history@.service"),
        QStringLiteral("lib/systemd/user/qelm-history@.timer"),
        QStringLiteral("share/applications/%1.desktop").arg(Id),
        QStringLiteral("share/doc/qelm/copyright"),
        QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(Id),
        QStringLiteral("share/man/man1/qelm-scan.1"),
        QStringLiteral("share/man/man1/qelm.1"),
        QStringLiteral("share/metainfo/%1.metainfo.xml").arg(Id),
        QStringLiteral("share/qelm/Qelm.hlp"),
    };
    // The iterator promises no order, so both lists are sorted the same way before comparing.
    // Equality then fails for a file too many as well as for one missing.
    expected.sort();
    EXPECT_EQ(files, expected);
    EXPECT_TRUE(QFileInfo(Installed(QStringLiteral("bin/qelm"))).isExecutable());
    EXPECT_TRUE(QFileInfo(Installed(QStringLiteral("bin/qelm-scan"))).isExecutable());
    EXPECT_TRUE(
        FileBytes(Installed(QStringLiteral("share/doc/qelm/copyright"))).startsWith("MIT License"));
}

TEST(InstalledTree, HistoryUnitsScanTheirFolderDailyOnceTurnedOn) {
    const QString timer = QString::fromUtf8(
        FileBytes(Installed(QStringLiteral("lib/systemd/user/qelm-history@.timer"))));
    const QString service = QString::fromUtf8(
        FileBytes(Installed(QStringLiteral("lib/systemd/user/qelm-history@.service"))));
    // The line breaks are part of each text, so a commented-out "#OnCalendar=daily" does not
    // match, and WantedBy has to follow its [Install] header directly.
    for (const QString& line :
         {QStringLiteral("\nOnCalendar=daily\n"), QStringLiteral("\nPersistent=true\n"),
          QStringLiteral("\n[Install]\nWantedBy=timers.target\n")}) {
        EXPECT_TRUE(timer.contains(line)) << line.toStdString();
    }
    // The instance is the folder's path as systemd-escape --path writes it; %f is the path.
    EXPECT_TRUE(service.contains(QStringLiteral("\nType=oneshot\n")));
    // This check fails on an empty text, which matters for the one below: that would also hold if
    // the service file could not be read.
    EXPECT_TRUE(service.contains(QStringLiteral("\nExecStart=qelm-scan %f --all --history\n")));
    // Nothing turns the timer on by itself: the service has no [Install] of its own.
    EXPECT_FALSE(service.contains(QStringLiteral("[Install]")));
}

TEST(InstalledTree, DesktopEntryStartsTheProgramWithItsIcon) {
    const QMap<QString, QString> keys = DesktopKeys(DesktopEntry);
    EXPECT_EQ(keys.value(QStringLiteral("Type")), QStringLiteral("Application"));
    EXPECT_EQ(keys.value(QStringLiteral("Exec")), QStringLiteral("qelm"));
    // A bare name with no folder or suffix, which the desktop looks up in its icon theme; it has
    // to equal the base name of the installed SVG.
    EXPECT_EQ(keys.value(QStringLiteral("Icon")), Id);
    EXPECT_EQ(keys.value(QStringLiteral("Categories")), QStringLiteral("Utility;FileTools;Qt;"));
    for (const char* key : {"Name", "Name[ja]", "Comment", "Comment[ja]"}) {
        EXPECT_FALSE(keys.value(QString::fromLatin1(key)).isEmpty()) << key;
    }
    // The window manager matches windows to the entry by the class Qt gives them.
    EXPECT_EQ(keys.value(QStringLiteral("StartupWMClass")), QStringLiteral("Qelm"));
}

TEST(InstalledTree, DesktopEntryPassesDesktopFileValidate) {
    if (!Have("desktop-file-validate")) {
        GTEST_SKIP() << "desktop-file-validate is not installed";
    }
    const ProgramRun run = RunProgram(QStringLiteral("desktop-file-validate"), {DesktopEntry});
    EXPECT_EQ(run.status, 0);
    // The validator can print warnings and still exit with 0, so silence is asked for as well.
    EXPECT_EQ(run.out + run.err, QString());
}

TEST(InstalledTree, MetadataDescribesTheProgramInEnglishAndJapanese) {
    const QMultiMap<QString, QString> texts = MetainfoTexts(Metainfo);
    EXPECT_EQ(texts.value(QStringLiteral("id")), Id);
    // Ties the metadata to the desktop entry by its file name, so the two have to be renamed
    // together.
    EXPECT_EQ(texts.value(QStringLiteral("launchable")), Id + QStringLiteral(".desktop"));
    EXPECT_EQ(texts.value(QStringLiteral("project_license")), QStringLiteral("MIT"));
    EXPECT_EQ(texts.value(QStringLiteral("release.version")), Version);
    for (const char* name : {"summary", "summary@ja", "p", "p@ja", "caption", "caption@ja"}) {
        EXPECT_FALSE(texts.value(QString::fromLatin1(name)).isEmpty()) << name;
    }
}

TEST(InstalledTree, MetadataPassesAppstreamcliValidate) {
    if (!Have("appstreamcli")) {
        GTEST_SKIP() << "appstreamcli is not installed";
    }
    // --no-net keeps the tool from fetching the links in the metadata, so the result does not
    // depend on a connection.
    const ProgramRun run =
        RunProgram(QStringLiteral("appstreamcli"),
                   {QStringLiteral("validate"), QStringLiteral("--no-net"), Metainfo});
    EXPECT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
    // MultilineOption lets ^ match at the start of each line; without it just the first line of
    // the output would be examined. Lines marked "E:" or "W:" fail the test, others such as "I:"
    // do not.
    const QRegularExpression problem(QStringLiteral("^[EW]:"), QRegularExpression::MultilineOption);
    EXPECT_FALSE(run.out.contains(problem)) << run.out.toStdString();
}

TEST(InstalledTree, IconIsTheDrawingTheWindowsPaint) {
    // Compared byte for byte, so a change to the drawing, or to how IconSvg writes it, has to
    // reach the installed file too, down to the white space.
    EXPECT_EQ(FileBytes(Icon).toStdString(), IconSvg(QelmIconDrawing()));
}

TEST(InstalledTree, ManualPagesFormatWithoutWarnings) {
    if (!Have("man")) {
        GTEST_SKIP() << "man is not installed";
    }
    // The locale and the width are fixed so that the warnings do not vary with the user's settings
    // or terminal.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    environment.insert(QStringLiteral("MANROFFSEQ"), QString());
    for (const QString& page : {QelmPage, ScanPage}) {
        const ProgramRun run =
            RunProgram(QStringLiteral("man"),
                       {QStringLiteral("--warnings"), QStringLiteral("-E"), QStringLiteral("UTF-8"),
                        QStringLiteral("-l"), QStringLiteral("-Tutf8"), QStringLiteral("-Z"), page},
                       environment);
        EXPECT_EQ(run.status, 0) << page.toStdString();
        // Formatting warnings go to standard error and can leave the status at 0, so this is the
        // check that catches them.
        EXPECT_EQ(run.err, QString()) << page.toStdString();
        // Looks in the page's source, not the formatted text. The closing quote makes the version
        // match to its end: "1.2" is not found in "Qelm 1.21".
        EXPECT_TRUE(
            QString::fromUtf8(FileBytes(page)).contains(QStringLiteral("\"Qelm %1\"").arg(Version)))
            << page.toStdString();
    }
}

TEST(InstalledTree, ToolsManualPageTellsOfEveryOptionOfItsHelp) {
    const ProgramRun help = RunProgram(Installed(QStringLiteral("bin/qelm-scan")), {"--help"});
    // The page's source writes the dashes of options as "\-"; with these made plain, "\-\-all" can
    // be compared with the "--all" of the help.
    const QString page = QString::fromUtf8(FileBytes(ScanPage)).replace(QStringLiteral("\\-"), "-");
    // Matches lower-case letters only, so an option with a further hyphen would be looked up just
    // by its part before that hyphen.
    const QRegularExpression option(QStringLiteral("--[a-z]+"));
    int options = 0;
    for (const QRegularExpressionMatch& match : option.globalMatch(help.out)) {
        ++options;
        EXPECT_TRUE(page.contains(match.captured())) << match.captured().toStdString();
    }
    // Without this the test would pass when the help came out empty and the loop had nothing to
    // check.
    EXPECT_GT(options, 0);
    EXPECT_TRUE(QString::fromUtf8(FileBytes(QelmPage)).contains(QStringLiteral("\\-\\-version")));
}

TEST(InstalledTree, ToolsHelpAndManualPageTellOfTheChoicesOfTheOptionsMenu) {
    const ProgramRun help = RunProgram(Installed(QStringLiteral("bin/qelm-scan")), {"--help"});
    const QString page = QString::fromUtf8(FileBytes(ScanPage)).replace(QStringLiteral("\\-"), "-");
    // Driven by the table itself: a choice added there fails here until both the help and the
    // manual page tell of it.
    for (const ScanChoiceItem& item : ScanChoiceItems) {
        const QString option = QString::fromLatin1(item.option);
        // The blanks around the option ask for an entry of its own in the list; a mention in
        // brackets, as in "[--x]", does not count.
        EXPECT_TRUE(help.out.contains(QStringLiteral("  ") + option + QStringLiteral(" ")))
            << item.option;
        EXPECT_TRUE(page.contains(QStringLiteral(".B ") + option + QStringLiteral("\n")))
            << item.option;
    }
    EXPECT_TRUE(help.out.contains(QStringLiteral("seen=BYTES used=BYTES deleted_open=BYTES")));
    // The .BI macro sets its arguments in alternating fonts, so the source has a blank between
    // name and value where the help has none.
    EXPECT_TRUE(page.contains(QStringLiteral(".BI deleted_open= BYTES")));
}

TEST(InstalledTree, ProgramsPrintTheVersionOfTheVersionWindow) {
    // Widgets are made here, so a QApplication must already exist when this test runs.
    QWidget owner;
    TFormV formV({1024, 768}, &owner);
    const QString shown = formV.findChild<QLabel*>(QStringLiteral("Label4"))->text();
    ASSERT_TRUE(shown.startsWith(QStringLiteral("Ver ")));
    // Drops the four characters of "Ver ", which the assertion above has made sure are there: "Ver
    // 1.0" leaves "1.0".
    const QString version = shown.mid(4);

    QProcessEnvironment offscreen = QProcessEnvironment::systemEnvironment();
    // With the offscreen platform qelm can start on a machine that has no display.
    offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const struct {
        const char* program;
        QString line;
    } cases[] = {{"qelm", QStringLiteral("qelm ") + version + QStringLiteral("\n")},
                 {"qelm-scan", QStringLiteral("qelm-scan ") + version + QStringLiteral("\n")}};
    for (const auto& c : cases) {
        const ProgramRun run = RunProgram(Installed(QStringLiteral("bin/") + c.program),
                                          {QStringLiteral("--version")}, offscreen);
        EXPECT_EQ(run.status, 0) << c.program;
        EXPECT_EQ(run.out, c.line) << c.program;
        EXPECT_EQ(run.err, QString()) << c.program;
    }
}

TEST(InstalledTree, ProgramsLoadNoLibraryFromTheFolderTheyAreStartedIn) {
    for (const char* program : {"bin/qelm", "bin/qelm-scan"}) {
        const testing::ElfDynamic dynamic =
            testing::ReadElfDynamic(Installed(QString::fromLatin1(program)).toStdString());
        // An empty list here would leave the next check with nothing to judge, and it could pass
        // for that reason alone.
        EXPECT_FALSE(dynamic.needed.empty()) << program;
        // Compared with an empty vector instead of asking empty(), so that a failure prints the
        // offending entries.
        EXPECT_EQ(testing::StartFolderEntries(dynamic), std::vector<std::string>{}) << program;
    }
}

TEST(InstalledTree, ToolPrintsItsUsageOnAskingForHelp) {
    const ProgramRun run = RunProgram(Installed(QStringLiteral("bin/qelm-scan")), {"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("usage: qelm-scan DIR")))
        << run.out.toStdString();
    EXPECT_EQ(run.err, QString());
}

TEST(InstalledTree, ProgramFindsTheInstalledHelpFile) {
    const std::string bin = Installed(QStringLiteral("bin")).toStdString();
    // The result is relative to the bin folder, so it holds wherever the prefix lies:
    // Prefix/bin/../share/qelm/Qelm.hlp is Prefix/share/qelm/Qelm.hlp.
    EXPECT_EQ(HelpFileIn(bin, TForm1::HelpFileName), "../share/qelm/Qelm.hlp");

    // The working directory belongs to the whole process, so a change made during this test would
    // carry over into later ones.
    const QString previous = QDir::currentPath();
    // These three are declared before the form so that they are destroyed after it.
    testing::FakeDrives drives;
    testing::FakeMemory memory;
    MemoryFileSystem files;
    TForm1 form({drives, memory, files, {1024, 768}, bin + "/qelm", "/"});
    form.show();
    // Runs the event loop until the drives have answered, so the menu is triggered on a form that
    // has settled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.driveAnswerPending(); }));
    form.findChild<QAction*>(QStringLiteral("MenuHH"))->trigger();
    // Done ahead of ASSERT_NE, which leaves the test at once when it fails.
    QDir::setCurrent(previous);
    // No events are processed after the trigger, so the action has to create the viewer, as a
    // descendant of the form, before it returns.
    const auto* viewer = form.findChild<HelpViewer*>();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Qelm ヘルプ"));
    // A word from the help's own text shows that the file was loaded and not merely a window
    // opened.
    EXPECT_TRUE(viewer->toPlainText().contains(QStringLiteral("目次")));
}

}  // namespace
}  // namespace qelm
