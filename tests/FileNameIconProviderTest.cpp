#include "views/desktop/FileNameIconProvider.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include <QCoreApplication>
#include <QFileInfo>
#include <QMimeDatabase>
#include <chrono>
#include <future>
#include <string>

#include "TempFolder.h"

namespace qelm {
namespace {

using testing::TempFolder;

QFileInfo InfoOf(const std::string& path) {
    return QFileInfo(QString::fromStdString(path));
}

QString TextType() {
    return QMimeDatabase().mimeTypeForName(QStringLiteral("text/plain")).comment();
}

// The dialog asks for a FIFO's icon and type when its folder is listed or its name typed; an
// open of it would wait for a writer. Should the provider open it, the writer opened here at
// the end lets it go, and the test fails instead of hanging.
TEST(FileNameIconProvider, NeverOpensAFifo) {
    TempFolder folder;
    const std::string fifo = folder / "pipe.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const FileNameIconProvider provider;
    auto asked = std::async(std::launch::async, [&provider, &fifo] {
        const QFileInfo info = InfoOf(fifo);
        return std::make_pair(provider.icon(info).isNull(), provider.type(info));
    });
    const bool answered = asked.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    if (!answered) {
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        ::close(writer);
    }
    ASSERT_TRUE(answered) << "the provider opened the FIFO";
    const auto [noIcon, type] = asked.get();
    EXPECT_FALSE(noIcon);
    // Not a regular file: its name's extension says nothing about it.
    EXPECT_EQ(type, QCoreApplication::translate("QAbstractFileIconProvider", "Unknown"));
}

TEST(FileNameIconProvider, TellsTypesFromNamesAndKindsAloneOpeningNoFile) {
    TempFolder folder;
    // PNG and PDF content under names that say otherwise, or nothing.
    testing::PutFile(folder / "notes.txt", "\x89PNG\r\n\x1a\n");
    testing::PutFile(folder / "report", "%PDF-1.4\n");
    const int opens = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(opens, 0);
    ASSERT_GE(::inotify_add_watch(opens, folder.path().c_str(), IN_OPEN | IN_ACCESS), 0);
    std::filesystem::create_directory(folder / "sub.txt");
    std::filesystem::create_symlink(folder / "missing", folder / "dangling");
    const FileNameIconProvider provider;
    const QString octetStream =
        QMimeDatabase().mimeTypeForName(QStringLiteral("application/octet-stream")).comment();
    struct Case {
        const char* name;
        QString type;
    };
    for (const Case& c : {
             Case{"notes.txt", TextType()},
             Case{"report", octetStream},
             Case{"sub.txt", QCoreApplication::translate("QAbstractFileIconProvider", "Folder",
                                                         "All other platforms")},
             Case{"dangling", QCoreApplication::translate("QAbstractFileIconProvider", "Shortcut",
                                                          "All other platforms")},
         }) {
        const QFileInfo info = InfoOf(folder / c.name);
        EXPECT_EQ(provider.type(info), c.type) << c.name;
        EXPECT_FALSE(provider.icon(info).isNull()) << c.name;
    }
    char event[sizeof(inotify_event) + NAME_MAX + 1];
    EXPECT_EQ(::read(opens, event, sizeof event), -1) << "a file was opened";
    ::close(opens);
    EXPECT_EQ(provider.type(QFileInfo(QStringLiteral("/"))),
              QCoreApplication::translate("QAbstractFileIconProvider", "Drive"));
    EXPECT_EQ(provider.icon(QFileInfo(QStringLiteral("/"))).cacheKey(),
              provider.icon(QAbstractFileIconProvider::Drive).cacheKey());
    EXPECT_EQ(provider.icon(InfoOf(folder / "sub.txt")).cacheKey(),
              provider.icon(QAbstractFileIconProvider::Folder).cacheKey());
    EXPECT_NE(provider.icon(QAbstractFileIconProvider::Folder).cacheKey(),
              provider.icon(QAbstractFileIconProvider::File).cacheKey());
}

}  // namespace
}  // namespace qelm
