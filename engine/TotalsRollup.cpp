#include "engine/TotalsRollup.h"

#include <cstdint>
#include <string>

#include "engine/TextFormat.h"

namespace qelm {

namespace {

void AddInto(FolderTable& table, std::size_t parent, std::size_t child) {
    const auto addInteger = [&](FolderField f) {
        const std::int64_t sum =
            std::int64_t{StrToInt(table.field(parent, f))} + StrToInt(table.field(child, f));
        table.setField(parent, f, IntToStr(sum));
    };
    addInteger(FolderField::FileCount);
    addInteger(FolderField::FolderCount);
    const long double bytes = StrToFloat(table.field(parent, FolderField::ByteCount)) +
                              StrToFloat(table.field(child, FolderField::ByteCount));
    table.setField(parent, FolderField::ByteCount, FloatToStr(bytes));
}

}  // namespace

void SubDirSum(FolderTable& table) {
    if (table.recordCount() <= 1) {
        return;
    }
    const auto level = [&](std::size_t r) { return table.field(r, FolderField::Level); };
    std::size_t p = table.recordCount() - 1;
    for (std::int32_t L = StrToInt(level(p)); L >= 0; --L) {
        const std::string childLevel = IntToStr(L);
        std::size_t q = p;
        while (level(q) == childLevel) {
            --q;  // the root's "A" ends the walk
        }
        const std::string parentLevel(level(q));

        // Pair children and parents from the back; both groups stand in the same order.
        std::size_t child = p;
        std::size_t parent = q;
        while (child > q) {
            if (table.field(child, FolderField::ParentId) ==
                table.field(parent, FolderField::FolderId)) {
                AddInto(table, parent, child);
                --child;
            } else if (parent == 0 || level(parent - 1) != parentLevel) {
                break;
            } else {
                --parent;
            }
        }
        p = q;
    }
}

}  // namespace qelm
