#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace qelm {

/// Writes `lines` (UTF-8) to the file `fileName` (bytes, as the system names files) in code
/// page 932 (see AppendShiftJis), each line followed by CR LF, without a byte-order mark.
///
/// The path is followed one name at a time (FindSaveTarget): a symbolic link anywhere on the
/// way, and each link of a chain, is followed only where the system's protection of links
/// would follow it: in a sticky folder that anyone may write, only a link of this user or of
/// the folder's owner. The file is then written in the folder the walk ends in, held open.
///
/// A new file, and an existing one of this user with no other name and no extended attributes,
/// is written to a temporary file beside it that takes its place only when complete (with the
/// old file's permission bits and group), so that a failure leaves what was there. The
/// temporary file has no name until it is complete where the file system allows it, so that
/// nothing of it is left when the program is ended meanwhile; where it has a name, one that a
/// save ended before it completed left is removed by the next save into that folder
/// (RemoveLeftoverTemporaries). Any other
/// existing file (another user's, one with hard links, one in a folder where no file may be
/// created) is written into itself, so that it keeps its owner, permissions and links; its
/// content changes only once the room for the new one is reserved. Anything but a regular file
/// is refused.
///
/// A failure raises "ﾌｧｲﾙ %s を作成できません" with `fileName`, a line break and the system's
/// reason (SystemErrorText); so does a write past the file size limit (RLIMIT_FSIZE), whose
/// signal is held back from the writing thread.
void WriteShiftJisTextFile(std::string_view fileName, std::span<const std::string> lines);

/// Appends `line` (UTF-8) to `out` as a line of the text file that WriteShiftJisTextFile
/// writes: in code page 932 (AppendShiftJis), followed by CR LF.
void AppendTextLine(std::string& out, std::string_view line);

/// The bytes of a file, given piece by piece in file order: each call gives the next piece,
/// which stays valid until the next call, and an empty piece once all are given.
using TextPieces = std::function<std::string_view()>;

/// How the temporary file of a save is made: without a name until it is complete where the file
/// system allows it, or always under a name of its own beside the target, as on a file system
/// that has no unnamed files.
enum class NewFileKind { UnnamedWherePossible, Named };

/// As WriteShiftJisTextFile, with the same care for what stands at `fileName` and the same
/// failures, for a file whose bytes are given ready: the bytes of `pieces`, as they are. Each
/// piece is asked for once, in order; a piece written into an existing file itself is kept
/// until all are there.
void WriteTextFileBytes(std::string_view fileName, const TextPieces& pieces,
                        NewFileKind kind = NewFileKind::UnnamedWherePossible);

}  // namespace qelm
