#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Descriptor.h"

// The temporary files a save writes beside its target, ".qelm-NUMBER.tmp", and those that a save
// ended between naming its file and renaming it over the target left behind.
//
// A save holds an exclusive lock (flock) on its temporary file from the moment it has one until
// the file has taken the target's place. The kernel drops the lock when the process ends, however
// it ends, so a temporary file of this user that nobody holds locked is one that no running save
// will rename: a leftover. This needs no clock and no guess of how long a save may take.

namespace qelm {

/// ".qelm-NUMBER.tmp", the name of a save's temporary file, with `number` in decimal.
std::string SaveTemporaryName(std::uint32_t number);

/// Whether `name` is exactly a name that SaveTemporaryName gives.
bool IsSaveTemporaryName(std::string_view name);

/// Locks the open temporary file `fd` as a running save's, for as long as the returned
/// descriptor (a second one of the same open file, so that `fd` may be closed before) lives.
/// Where the file system has no locks it holds nothing: no save removes such a file either.
/// False where another holds the lock: the file is not the caller's to write.
bool LockAsRunningSave(int fd, Descriptor& held);

/// Removes from the open folder `folder` the temporary files that ended saves of this user
/// left: each entry of exactly the temporaries' name that is a regular file of this user with
/// no other name and that no running save holds locked, looked at through the folder without
/// following a link and removed by its name only while that name still is the file looked at.
/// Anything else is left as it is, and so is everything where the folder cannot be read.
void RemoveLeftoverTemporaries(int folder);

}  // namespace qelm
