#pragma once

class QApplication;

namespace qelm {

/// Prepares `application` the way the program runs: the toolkit's Japanese texts, the user's
/// separators for amounts, the program's name, desktop entry and icon, and the windows' fonts.
void SetUpApplication(QApplication& application);

}  // namespace qelm
