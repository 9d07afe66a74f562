#pragma once

#include <QString>

#include "viewlogic/NameSearch.h"

namespace qelm {

/// How a typed text finds names.
enum class NameMode {
    Substring,  // the names that hold it
    Glob,       // the names it matches whole, with `*`, `?` and `[...]`
    Regex,      // the names a regular expression finds in
};

/// A typed text made into matchers. Every mode ignores case, Unicode's case folding beyond
/// ASCII, as the windows show names upper-cased; a name that is not UTF-8 is matched as the
/// windows show it, each byte that is not a character as U+FFFD.
struct NamePattern {
    NameMatcherMaker maker;  // none where the text is empty or not valid
    QString error;           // why a regular expression is not valid
};

/// The matchers of `text` in `mode`.
NamePattern NamePatternOf(NameMode mode, const QString& text);

}  // namespace qelm
