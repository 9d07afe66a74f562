#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/TreeRemover.h"

namespace qelm {

/// What a confirmation names of the files and folders that are to go: the first few by their
/// paths (control characters written visibly), how many are chosen, how many files and folders
/// go with everything in them, and their bytes as the scan counted them.
struct RemovalSummary {
    std::vector<std::string> firstPaths;
    std::size_t chosen = 0;
    std::int64_t files = 0;
    std::int64_t folders = 0;
    long double bytes = 0;
};

/// The summary of `plan`, naming at most `named` of what was chosen.
RemovalSummary SummaryOfRemoval(const std::vector<RemovalTarget>& plan, std::size_t named = 5);

/// The question of the box that confirms a move to the trash (`toTrash`) or a delete of what
/// `summary` names.
std::string RemovalQuestion(const RemovalSummary& summary, bool toTrash);

/// The lines that tell what a removal could not do: its failures with their reasons and the
/// folders it left because they changed, at most `lines` of them, then how many more.
std::string RemovalFailureText(const RemovalReport& report, std::size_t lines = 20);

}  // namespace qelm
