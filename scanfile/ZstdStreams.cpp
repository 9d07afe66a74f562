/*
 * Puts zstd between a producer of data and its consumer, in both directions, without holding the
 * whole file in memory. Each class keeps the library's context and the unread rest of its input
 * between calls, and asks its source for more only as needed. The functions at the end wrap such
 * an object in a lambda, so the caller sees the same kind of function it passed in.
 */
#include "scanfile/ZstdStreams.h"

#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

namespace qelm {

namespace {

// The level of the compression: fast, yet about as small as the default.
constexpr int CompressionLevel = 3;

struct ContextFree {
    void operator()(ZSTD_CCtx* context) const { ZSTD_freeCCtx(context); }
    void operator()(ZSTD_DCtx* context) const { ZSTD_freeDCtx(context); }
};

// The library returns its errors as special size values, so a result has to pass through here
// before it is used as a count.
void Check(std::size_t result) {
    if (ZSTD_isError(result)) {
        throw std::runtime_error(std::string("zstd: ") + ZSTD_getErrorName(result));
    }
}

class Compressor {
  public:
    Compressor(TextPieces plain, unsigned threads)
        : plain_(std::move(plain)), context_(ZSTD_createCCtx()), out_(ZSTD_CStreamOutSize()) {
        if (!context_) {
            throw std::bad_alloc();
        }
        Check(ZSTD_CCtx_setParameter(context_.get(), ZSTD_c_compressionLevel, CompressionLevel));
        // Where the library was built without threads, it compresses on the caller's.
        ZSTD_CCtx_setParameter(context_.get(), ZSTD_c_nbWorkers, static_cast<int>(threads));
    }

    // The view points into out_ and holds until the next call. An empty view means the end, so the
    // loop goes on while the library takes input without giving output yet.
    std::string_view next() {
        while (!done_) {
            ZSTD_outBuffer output{out_.data(), out_.size(), 0};
            // input_ points at the caller's piece without copying it, so the next piece is fetched
            // only once this one is used up.
            if (input_.pos == input_.size && !ending_) {
                const std::string_view piece = plain_();
                if (piece.empty()) {
                    // An empty piece is the end of the text; from then on plain_ is not called
                    // again and the library is told to close the frame.
                    ending_ = true;
                }
                input_ = {piece.data(), piece.size(), 0};
            }
            const std::size_t left = ZSTD_compressStream2(context_.get(), &output, &input_,
                                                          ending_ ? ZSTD_e_end : ZSTD_e_continue);
            Check(left);
            // Zero means the frame is closed and written out completely. Bytes made by this last
            // step are still returned below; the call after that gives the empty view.
            if (ending_ && left == 0) {
                done_ = true;
            }
            if (output.pos > 0) {
                return {out_.data(), output.pos};
            }
        }
        return {};
    }

  private:
    TextPieces plain_;
    std::unique_ptr<ZSTD_CCtx, ContextFree> context_;
    std::vector<char> out_;
    ZSTD_inBuffer input_{nullptr, 0, 0};
    bool ending_ = false;
    bool done_ = false;
};

class Decompressor {
  public:
    explicit Decompressor(ByteSource compressed)
        : compressed_(std::move(compressed)),
          context_(ZSTD_createDCtx()),
          in_(ZSTD_DStreamInSize()) {
        if (!context_) {
            throw std::bad_alloc();
        }
    }

    // Returning 0 tells the caller that the data has ended, so the loop goes on when a block was
    // taken in but produced no bytes yet.
    std::size_t read(char* buffer, std::size_t size) {
        ZSTD_outBuffer output{buffer, size, 0};
        while (output.pos == 0) {
            // While output waits in the library, it is called again without new input. Were the
            // last block already read and 50 bytes still waiting in mid-frame, asking the source
            // first would give 0 and raise the error for a file cut short.
            if (input_.pos == input_.size && !outputWaiting_) {
                consumed_ += input_.size;
                const std::size_t got = compressed_(in_.data(), in_.size());
                if (got == 0) {
                    if (inFrame_) {
                        throw ScanFileError(consumed_, "圧縮したファイルが途中で終わっています");
                    }
                    return 0;
                }
                input_ = {in_.data(), got, 0};
            }
            const std::size_t result = ZSTD_decompressStream(context_.get(), &output, &input_);
            if (ZSTD_isError(result)) {
                // consumed_ counts the blocks before the current one: after one block of 1000
                // bytes, an error at 24 in the second is reported at 1024.
                throw ScanFileError(consumed_ + input_.pos,
                                    std::string("zstd で圧縮したファイルではありません: ") +
                                        ZSTD_getErrorName(result));
            }
            inFrame_ = result != 0;
            // A full buffer may leave more of the frame waiting inside the library.
            outputWaiting_ = output.pos == output.size;
        }
        return output.pos;
    }

  private:
    ByteSource compressed_;
    std::unique_ptr<ZSTD_DCtx, ContextFree> context_;
    std::vector<char> in_;
    ZSTD_inBuffer input_{nullptr, 0, 0};
    std::uint64_t consumed_ = 0;
    bool inFrame_ = false;
    bool outputWaiting_ = false;
};

}  // namespace

bool NamesCompressedFile(std::string_view fileName) {
    return fileName.ends_with(".zst");
}

TextPieces CompressedPieces(TextPieces plain, unsigned threads) {
    // Copies of the returned lambda share this one compressor, whose context has a single owner
    // and cannot be copied.
    auto compressor = std::make_shared<Compressor>(std::move(plain), threads);
    return [compressor] { return compressor->next(); };
}

ByteSource DecompressedSource(ByteSource compressed) {
    auto decompressor = std::make_shared<Decompressor>(std::move(compressed));
    return
        [decompressor](char* buffer, std::size_t size) { return decompressor->read(buffer, size); };
}

}  // namespace qelm
