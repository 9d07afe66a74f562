#pragma once

class QApplication;

namespace qelm {

/// Runs the program in `application`: prepares it (SetUpApplication), shows the main window on
/// the machine's drives, memory and file system and runs the message loop until the windows
/// are closed; returns the loop's exit code. Threads that still wait on a file system that
/// stopped answering are not waited for: the process may end with them.
int RunProgram(QApplication& application);

}  // namespace qelm
