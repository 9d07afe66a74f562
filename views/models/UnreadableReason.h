#pragma once

#include <QString>

#include "platform/FileSystem.h"

namespace qelm {

/// Why a folder could not be read whole, as the tree window tells it.
QString UnreadableReason(const ListingOutcome& outcome);

}  // namespace qelm
