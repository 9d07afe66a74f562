#pragma once

class QApplication;

namespace qelm {

class Drives;
class FileSystem;

/// Runs the program in `application`: prepares it (SetUpApplication), shows the main window on
/// the machine's drives, memory and file system and runs the message loop until the windows
/// are closed; returns the loop's exit code. Threads that still wait on a file system that
/// stopped answering are not waited for: the process may end with them.
int RunProgram(QApplication& application);

/// As above, on `drives` and `files` instead of the machine's: both must live until the
/// process ends.
int RunProgram(QApplication& application, Drives& drives, FileSystem& files);

}  // namespace qelm
