/*
 * Turns a removal plan into the question that confirms it, and the report of a removal into the
 * text of what was not done. SummaryOfRemoval goes through the plan once; RemovalQuestion then
 * needs just the summary. Paths go through VisiblePath before they enter either text.
 */
#include "viewlogic/RemovalSummary.h"

#include "engine/TextFormat.h"
#include "viewlogic/VisiblePath.h"

namespace qelm {

namespace {

/// Counts the files and folders of `folder`, itself included, without a walk of the stack.
void CountFolder(const RemovalFolder& folder, RemovalSummary& summary) {
    // Pointers into the caller's plan, which must not change meanwhile. The order in which folders
    // are taken has no effect on the sums.
    std::vector<const RemovalFolder*> todo = {&folder};
    while (!todo.empty()) {
        const RemovalFolder* next = todo.back();
        todo.pop_back();
        ++summary.folders;
        summary.files += static_cast<std::int64_t>(next->files.size());
        for (const RemovalFolder& inner : next->folders) {
            todo.push_back(&inner);
        }
    }
}

std::string Count(std::int64_t count) {
    return FormatThousandsOrZero(static_cast<long double>(count));
}

}  // namespace

RemovalSummary SummaryOfRemoval(const std::vector<RemovalTarget>& plan, std::size_t named) {
    RemovalSummary summary;
    const auto name = [&](const RemovalTarget& target, const std::string& entry) {
        // Entries past the limit still raise `chosen`, from which the question works out how many
        // it leaves unnamed.
        if (summary.firstPaths.size() < named) {
            summary.firstPaths.push_back(VisiblePath(PathIn(target.parentLocation, entry)));
        }
        ++summary.chosen;
    };
    for (const RemovalTarget& target : plan) {
        summary.bytes += target.bytes;
        for (const std::string& file : target.files) {
            name(target, file);
            ++summary.files;
        }
        for (const RemovalFolder& folder : target.folders) {
            name(target, folder.name);
            // Counts the chosen folder too, so `folders` is not raised here. A folder with one
            // subfolder and three files in all adds 1 to `chosen`, 2 to `folders` and 3 to
            // `files`.
            CountFolder(folder, summary);
        }
    }
    return summary;
}

std::string RemovalQuestion(const RemovalSummary& summary, bool toTrash) {
    std::string text = toTrash ? "次のものをゴミ箱へ移動します:\n"
                               : "次のものを完全に削除します。元に戻すことはできません:\n";
    for (const std::string& path : summary.firstPaths) {
        text += "\n" + path;
    }
    if (summary.chosen > summary.firstPaths.size()) {
        text += "\nほか " +
                Count(static_cast<std::int64_t>(summary.chosen - summary.firstPaths.size())) +
                " 個";
    }
    text += "\n\nファイル " + Count(summary.files) + " 個、フォルダ " + Count(summary.folders) +
            " 個、" + FormatThousandsOrZero(summary.bytes) + " バイト";
    return text;
}

std::string RemovalFailureText(const RemovalReport& report, std::size_t lines) {
    // Both kinds are gathered first so that `lines` limits them together. With 15 failures, 8
    // changed folders and a limit of 20, the text shows all the failures and 5 folders, then tells
    // of 3 more.
    std::vector<std::string> all;
    for (const RemovalFailure& failure : report.failures) {
        all.push_back(VisiblePath(failure.path) + ": " + failure.reason);
    }
    for (const std::string& folder : report.changedFolders) {
        all.push_back(ChangedFolderMessage(VisiblePath(folder)));
    }
    std::string text;
    for (std::size_t i = 0; i < all.size() && i < lines; ++i) {
        text += (i > 0 ? "\n" : "") + all[i];
    }
    if (all.size() > lines) {
        text += "\nほか " + Count(static_cast<std::int64_t>(all.size() - lines)) + " 件";
    }
    return text;
}

}  // namespace qelm
