#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/TextFileWriter.h"
#include "scanfile/ScanFileReader.h"

namespace qelm {

/// Whether a saved scan's file name asks for it compressed: it ends in ".zst".
bool NamesCompressedFile(std::string_view fileName);

/// The pieces of `plain` compressed as one zstd frame, made as they are asked for; the
/// compression runs on up to `threads` threads of its own.
TextPieces CompressedPieces(TextPieces plain, unsigned threads);

/// The bytes of the zstd frames that `compressed` gives, uncompressed as they are asked for.
/// Data that is not zstd's, or ends within a frame, raises ScanFileError at its offset in the
/// compressed file.
ByteSource DecompressedSource(ByteSource compressed);

}  // namespace qelm
