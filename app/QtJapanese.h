#pragma once

class QCoreApplication;

namespace qelm {

/// Makes the toolkit's own texts Japanese, as the rest of the program is: the buttons of
/// message boxes, the save dialog and its overwrite question. Loads the toolkit's Japanese
/// translation (qtbase_ja) from the toolkit's translations folder into `application`; returns
/// whether it was found there.
bool InstallQtJapanese(QCoreApplication& application);

}  // namespace qelm
