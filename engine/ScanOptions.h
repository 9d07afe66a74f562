#pragma once

#include <array>
#include <cstdint>

#include "engine/ExclusionPatterns.h"
#include "platform/FileSystem.h"

// The options of the display and save commands as the main window offers them: the sort orders
// of ComboBox1 and the attribute boxes of GroupBox1.

namespace qelm {

/// One sort order: its item text, the file-record field it sorts by (`SortColumn`) and the
/// name qelm-scan's --sort gives it.
struct SortOrder {
    const char* item;
    std::int32_t sortColumn;
    const char* option;
};

/// The items of ComboBox1, in their order.
inline constexpr std::array<SortOrder, 4> SortOrders = {{
    {"名前順", 0, "name"},
    {"日付け順", 1, "date"},
    {"サイズ（小－大）順", 2, "size"},
    {"種類（拡張子）順", 5, "ext"},
}};

/// The `SortColumn` of the item `index` of ComboBox1; 0 (name order) when no item is selected.
std::int32_t SortColumnOfItem(int index);

/// One attribute box: its control's name, its caption and the attribute bit it adds.
struct AttributeBox {
    const char* name;
    const char* caption;
    std::int32_t bit;
};

/// The check boxes of GroupBox1, in their order.
inline constexpr std::array<AttributeBox, 4> AttributeBoxes = {{
    {"CheckBox1", "通常ﾌｧｲﾙ", Attribute::Archive},
    {"CheckBox2", "ｼｽﾃﾑﾌｧｲﾙ", Attribute::System},
    {"CheckBox3", "隠しﾌｧｲﾙ", Attribute::Hidden},
    {"CheckBox4", "読込専用ﾌｧｲﾙ", Attribute::ReadOnly},
}};

/// The `AttributeMask` of the boxes, ticked as `ticked` says, in the order of AttributeBoxes.
std::int32_t AttributeMaskOf(const std::array<bool, AttributeBoxes.size()>& ticked);

/// The mask of every box ticked.
inline constexpr std::int32_t AllAttributeBoxes =
    Attribute::Archive | Attribute::System | Attribute::Hidden | Attribute::ReadOnly;

/// What a scan does beyond the level-by-level scan of eleven levels and 16000 folders; all off
/// unless the user turns them on, and read when a display command starts.
struct ScanChoices {
    bool allLevels = false;   // every level, until one finds no subfolder
    bool dotFolders = false;  // folders whose names begin with "." are recorded and listed too
    bool linksOnce = false;   // a folder's totals count each file with several names once
    bool diskUsage = false;   // sizes are the space files take on the disk
    // Folders and files left out: a folder is recorded without its contents, a file not at all.
    ExclusionPatterns exclusions;

    bool operator==(const ScanChoices&) const = default;
};

/// One item of the options menu: its text, the option qelm-scan takes for it, and the choice.
struct ScanChoiceItem {
    const char* item;
    const char* option;
    bool ScanChoices::*choice;
};

/// The items of the options menu ｵﾌﾟｼｮﾝ, in their order.
inline constexpr std::array<ScanChoiceItem, 4> ScanChoiceItems = {{
    {"全階層を調べる(&A)", "--all", &ScanChoices::allLevels},
    {"ドットで始まるフォルダも調べる(&H)", "--dot-folders", &ScanChoices::dotFolders},
    {"ハードリンクは一度だけ数える(&L)", "--links-once", &ScanChoices::linksOnce},
    {"ディスク上のサイズ(&D)", "--disk-usage", &ScanChoices::diskUsage},
}};

}  // namespace qelm
