#include "viewlogic/RemovalSummary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qelm {
namespace {

// Two folders of /d chosen: a file and a folder of two files in a folder of its own; and
// six files of /d/many, named with a line end among them.
std::vector<RemovalTarget> Plan() {
    RemovalTarget top{"/d", {}, {"a.txt"}, {}, 1000};
    top.folders.push_back({"old", {}, {"x", "y"}, {{"inner", {}, {}, {}}}});
    RemovalTarget many{"/d/many", {}, {}, {}, 24};
    for (int i = 0; i < 6; ++i) {
        many.files.push_back("f" + std::to_string(i) + (i == 0 ? "\nrm" : ""));
    }
    return {top, many};
}

TEST(RemovalSummary, CountsWhatGoesWithEverythingInItAndNamesTheFirstVisibly) {
    const RemovalSummary summary = SummaryOfRemoval(Plan());
    EXPECT_EQ(summary.firstPaths, (std::vector<std::string>{"/d/a.txt", "/d/old", "/d/many/f0\\nrm",
                                                            "/d/many/f1", "/d/many/f2"}));
    EXPECT_EQ(summary.chosen, 8u);
    EXPECT_EQ(summary.files, 9);    // a.txt, x, y and the six
    EXPECT_EQ(summary.folders, 2);  // old and inner
    EXPECT_EQ(summary.bytes, 1024);

    EXPECT_EQ(RemovalQuestion(summary, true),
              "次のものをゴミ箱へ移動します:\n\n/d/a.txt\n/d/old\n/d/many/f0\\nrm\n/d/many/f1\n"
              "/d/many/f2\nほか 3 個\n\nファイル 9 個、フォルダ 2 個、1,024 バイト");
    EXPECT_TRUE(RemovalQuestion(summary, false)
                    .starts_with("次のものを完全に削除します。元に戻すことはできません:\n\n"));
}

TEST(RemovalSummary, ListsFailuresAndChangedFoldersUpToItsLines) {
    RemovalReport report;
    report.failures = {{"/d/locked\t", 13, "許可がありません"}, {"/d/busy", 16, "使用中です"}};
    report.changedFolders = {"/d/grew"};
    EXPECT_EQ(RemovalFailureText(report),
              "/d/locked\\t: 許可がありません\n/d/busy: 使用中です\n"
              "フォルダ /d/grew の内容がスキャンの後に変わりました");
    EXPECT_EQ(RemovalFailureText(report, 1), "/d/locked\\t: 許可がありません\nほか 2 件");
    EXPECT_EQ(RemovalFailureText(RemovalReport{}), "");
}

}  // namespace
}  // namespace qelm
