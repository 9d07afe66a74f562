/*
 * Reads a saved scan from a byte source into a SavedScan, in one pass and without holding the
 * text. JsonInput supplies characters, strings and numbers and knows the offset of each, which
 * errors carry. ScanFileParser drives it through the outer array: two version numbers, the
 * metadata, the tree of folders, then elements it passes over. Each entry's object is read whole
 * into an entry and its EntryFields before anything is decided, as its keys may come in any order;
 * the entry is then stored and linked to its parent. Folders are indexed last, and whatever does
 * not fit the format throws ScanFileError.
 */
#include "scanfile/ScanFileReader.h"

#include <sys/stat.h>

#include <array>
#include <cstring>
#include <limits>
#include <vector>

#include "scanfile/ScanFileFormat.h"

namespace qelm {

namespace {

// The bytes read from the source at a time.
constexpr std::size_t BufferSize = std::size_t{1} << 20;
// The most a name may hold, and the deepest the metadata may nest.
constexpr std::size_t LongestName = 4096;
constexpr int DeepestMetadata = 32;
// Bounds each string of the metadata as it is read, and the length of the metadata's whole text
// afterwards.
constexpr std::size_t LargestMetadata = std::size_t{1} << 20;

/// The bytes of a saved scan as they come, with the offset of each in the file.
class JsonInput {
  public:
    // Keeps a reference to the source, which must outlive this object. The buffer starts empty, so
    // the first peek fills it.
    explicit JsonInput(const ByteSource& source)
        : source_(source), buffer_(std::make_unique_for_overwrite<char[]>(BufferSize)) {}

    // The next byte as 0 to 255 without taking it, or -1 at the end. The cast keeps a byte 0xFF
    // from looking like the end. After a peek that gave a byte, the byte is in the buffer, which
    // is why callers may take it with a plain ++pos_.
    int peek() {
        if (pos_ == size_ && !refill()) {
            return -1;
        }
        return static_cast<unsigned char>(buffer_[pos_]);
    }

    int get() {
        const int c = peek();
        if (c >= 0) {
            ++pos_;
        }
        return c;
    }

    // The bytes of the buffers already used up plus the place in this one: in the second full
    // buffer, at place 5, that is 1048576 + 5.
    std::uint64_t offset() const { return consumed_ + pos_; }

    [[noreturn]] void fail(const std::string& reason) const {
        throw ScanFileError(offset(), reason);
    }

    [[noreturn]] void failAt(std::uint64_t at, const std::string& reason) const {
        throw ScanFileError(at, reason);
    }

    void skipSpace() {
        for (int c = peek(); c == ' ' || c == '\n' || c == '\r' || c == '\t'; c = peek()) {
            ++pos_;
        }
    }

    /// Takes the character `c`, after any white space.
    void expect(char c) {
        skipSpace();
        const int got = peek();
        if (got != static_cast<unsigned char>(c)) {
            failUnexpected(got, c);
        }
        ++pos_;
    }

    [[noreturn]] void failUnexpected(int got, char wanted) const {
        if (got < 0) {
            fail("ファイルが途中で終わっています");
        }
        fail(std::string("\"") + wanted + "\" があるはずの所に別の文字があります");
    }

    /// Reads a string whose opening quote is next, undoing its escapes, into `out`; a name of
    /// more than `longest` bytes fails.
    void readString(std::string& out, std::size_t longest) {
        expect('"');
        out.clear();
        for (;;) {
            // The buffer may end anywhere in a string, so each round begins by making sure of at
            // least one byte; a string that reaches the end of the file has no closing quote.
            if (pos_ == size_ && !refill()) {
                fail("ファイルが途中で終わっています");
            }
            // Runs of plain bytes are taken at once.
            const char* start = buffer_.get() + pos_;
            // These pointers hold only until the next refill, which overwrites the buffer, so the
            // run is copied into out before anything else is read.
            const char* end = buffer_.get() + size_;
            const char* stop = start;
            while (stop != end && *stop != '"' && *stop != '\\' &&
                   static_cast<unsigned char>(*stop) >= 0x20) {
                ++stop;
            }
            out.append(start, stop);
            pos_ += static_cast<std::size_t>(stop - start);
            // Tested before the closing quote is taken, so bytes that came from escapes count too.
            // A string of exactly `longest` bytes passes.
            if (out.size() > longest) {
                fail("文字列が長すぎます");
            }
            // The run ended with the buffer, not at a special byte: refill and go on with the same
            // string.
            if (stop == end) {
                continue;
            }
            const int c = get();
            if (c == '"') {
                return;
            }
            if (c != '\\') {
                // Steps back so that the error's offset is that of the control character itself.
                // get only moved pos_ forward, so the byte is still in the buffer.
                --pos_;
                fail("文字列に制御文字があります");
            }
            // The backslash is already taken, so it stands one byte before the current offset.
            readEscape(out, offset() - 1);
        }
    }

    /// An integer; `lowest` is the smallest allowed.
    std::int64_t readInteger(std::int64_t lowest) {
        skipSpace();
        const std::uint64_t at = offset();
        bool negative = false;
        if (peek() == '-') {
            negative = true;
            ++pos_;
        }
        std::uint64_t magnitude = 0;
        int digits = 0;
        for (int c = peek(); c >= '0' && c <= '9'; c = peek()) {
            // Up to this bound, magnitude * 10 + 9 still fits in 64 bits, so the sum below cannot
            // wrap round and pass the limit test as a small number.
            if (magnitude > (std::numeric_limits<std::uint64_t>::max() - 9) / 10) {
                failAt(at, "数が大きすぎます");
            }
            magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
            ++digits;
            ++pos_;
        }
        const int next = peek();
        // Unlike readNumberLoosely, this refuses 1.5 and 1e3 rather than cutting them: the sizes
        // and inodes read here must be exact.
        if (digits == 0 || next == '.' || next == 'e' || next == 'E') {
            failAt(at, "整数があるはずの所に別のものがあります");
        }
        // A negative number may reach 2^63 in magnitude, a positive one only 2^63 - 1.
        const std::uint64_t limit =
            negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
        if (magnitude > limit) {
            failAt(at, "数が大きすぎます");
        }
        // Negated while unsigned, as -2^63 has no positive counterpart in 64 signed bits. For 5, 0
        // - 5 wraps to 2^64 - 5, which converts to -5.
        const std::int64_t value = negative ? static_cast<std::int64_t>(0 - magnitude)
                                            : static_cast<std::int64_t>(magnitude);
        // Callers pass either 0 or the smallest 64-bit value, so only a negative number can fail
        // here, as the message says.
        if (value < lowest) {
            failAt(at, "負の数は使えません");
        }
        return value;
    }

    bool readBool() {
        skipSpace();
        if (peek() == 't') {
            readWord("true");
            return true;
        }
        readWord("false");
        return false;
    }

    /// Reads any value whole, for the metadata.
    JsonValue readValue(int depth) {
        // Each level is a call of this function, so the limit bounds the stack. The metadata
        // itself is depth 0; a value at depth 33 fails.
        if (depth > DeepestMetadata) {
            fail("入れ子が深すぎます");
        }
        skipSpace();
        JsonValue value;
        switch (peek()) {
            case '{': {
                ++pos_;
                // A key given twice keeps its last value, as the assignment replaces the earlier
                // one.
                auto object = std::make_shared<JsonValue::Object>();
                skipSpace();
                if (peek() == '}') {
                    ++pos_;
                } else {
                    for (;;) {
                        std::string key;
                        readString(key, LargestMetadata);
                        expect(':');
                        (*object)[key] = readValue(depth + 1);
                        if (nextOf('}')) {
                            break;
                        }
                    }
                }
                value.value = object;
                break;
            }
            case '[': {
                ++pos_;
                auto array = std::make_shared<JsonValue::Array>();
                skipSpace();
                if (peek() == ']') {
                    ++pos_;
                } else {
                    do {
                        array->push_back(readValue(depth + 1));
                    } while (!nextOf(']'));
                }
                value.value = array;
                break;
            }
            case '"': {
                std::string text;
                readString(text, LargestMetadata);
                value.value = std::move(text);
                break;
            }
            case 't':
            case 'f':
                value.value = readBool();
                break;
            case 'n':
                // A JsonValue starts out as null, so there is nothing to set.
                readWord("null");
                break;
            default:
                value.value = readNumberLoosely();
                break;
        }
        return value;
    }

    /// Passes over any value, however deep, without keeping it.
    void skipValue() {
        // Kept here instead of in recursive calls, so depth costs one byte a level and no stack.
        // For {"a":[1,2]} it grows to "{[", then "]" and "}" take it back to empty, which ends the
        // value.
        std::vector<char> open;  // the arrays and objects the value is inside, innermost last
        for (;;) {
            skipSpace();
            const int c = peek();
            if (c == '{' || c == '[') {
                ++pos_;
                skipSpace();
                // An empty array or object is a finished value and is not put on the stack; the
                // code below then looks at what follows it.
                if (peek() == (c == '{' ? '}' : ']')) {
                    ++pos_;
                } else {
                    open.push_back(static_cast<char>(c));
                    // The outer loop expects to stand at a value, so an object's key and colon are
                    // taken first, here and after each comma.
                    if (c == '{') {
                        skipKey();
                    }
                    continue;
                }
            } else if (c == '"') {
                std::string ignored;
                readString(ignored, std::numeric_limits<std::size_t>::max());
            } else if (c == 't' || c == 'f') {
                readBool();
            } else if (c == 'n') {
                readWord("null");
            } else {
                readNumberLoosely();
            }
            // A value has ended: the next one of its array or object, or their ends.
            for (;;) {
                // Nothing encloses the value that just ended, so it was the one to pass over. What
                // follows it is left for the caller.
                if (open.empty()) {
                    return;
                }
                skipSpace();
                const int after = get();
                if (after == ',') {
                    if (open.back() == '{') {
                        skipKey();
                    }
                    break;
                }
                // The closing character must match the innermost one open: "[1}" fails.
                if (after != (open.back() == '{' ? '}' : ']')) {
                    fail("JSON の形式が正しくありません");
                }
                // Closing an array or object ends a value of the one around it, so the inner loop
                // goes on instead of looking for a new value.
                open.pop_back();
            }
        }
    }

    /// Whether the next character, after white space, is `close` (taken) or a comma (taken);
    /// anything else fails.
    bool nextOf(char close) {
        skipSpace();
        const int c = get();
        if (c == close) {
            return true;
        }
        if (c != ',') {
            // Puts the character back so that the error points at it; at the end of the file none
            // was taken.
            if (c >= 0) {
                --pos_;
            }
            failUnexpected(c, close);
        }
        return false;
    }

    /// Whether the input is at its end.
    bool atEnd() {
        skipSpace();
        return peek() < 0;
    }

  private:
    // Called only when the buffer is used up. The old size is added to consumed_ before it is
    // overwritten, or offsets would fall behind. At the end of the source size_ becomes 0, and a
    // further call adds nothing.
    bool refill() {
        consumed_ += size_;
        pos_ = 0;
        size_ = source_(buffer_.get(), BufferSize);
        return size_ > 0;
    }

    /// Takes `word`, which must stand next; another fails where it begins.
    void readWord(const char* word) {
        // A wrong word is reported where it begins, not at the letter that differs; a file that
        // ends inside it is reported at its end.
        const std::uint64_t at = offset();
        for (const char* w = word; *w != '\0'; ++w) {
            const int c = get();
            if (c < 0) {
                fail("ファイルが途中で終わっています");
            }
            if (c != static_cast<unsigned char>(*w)) {
                failAt(at, "JSON の形式が正しくありません");
            }
        }
    }

    std::int64_t readNumberLoosely() {
        skipSpace();
        const std::uint64_t at = offset();
        std::string text;
        for (int c = peek();
             (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
             c = peek()) {
            text += static_cast<char>(c);
            ++pos_;
            // No number of a sensible file is this long; the limit keeps a run of digits from
            // growing the text without bound.
            if (text.size() > 64) {
                failAt(at, "数が長すぎます");
            }
        }
        if (text.empty()) {
            failAt(at, "JSON の形式が正しくありません");
        }
        // Its whole part with its sign: a fraction or an exponent is not a number this program
        // uses.
        const bool negative = text[0] == '-';
        // The loop stops at the first character that is no digit: "-12.7e3" gives -12 and "5e2"
        // gives 5.
        std::int64_t value = 0;
        for (std::size_t i = negative ? 1 : 0; i < text.size() && text[i] >= '0' && text[i] <= '9';
             ++i) {
            // Below a tenth of the largest value, ten times the value plus 9 still fits, so the
            // signed arithmetic cannot overflow.
            value = value < std::numeric_limits<std::int64_t>::max() / 10
                        ? value * 10 + (text[i] - '0')
                        : value;
        }
        return negative ? -value : value;
    }

    /// Takes a key of an object and its colon.
    void skipKey() {
        std::string key;
        readString(key, std::numeric_limits<std::size_t>::max());
        expect(':');
    }

    /// The next byte of a string; a file that ends there fails.
    int stringByte() {
        const int c = get();
        if (c < 0) {
            fail("ファイルが途中で終わっています");
        }
        return c;
    }

    // Both cases of the letters are taken. `at` is the offset of the backslash, so a bad digit is
    // reported where its escape begins.
    unsigned hexDigit(std::uint64_t at) {
        const int c = stringByte();
        if (c >= '0' && c <= '9') {
            return static_cast<unsigned>(c - '0');
        }
        if (c >= 'a' && c <= 'f') {
            return static_cast<unsigned>(c - 'a' + 10);
        }
        if (c >= 'A' && c <= 'F') {
            return static_cast<unsigned>(c - 'A' + 10);
        }
        failAt(at, "\\u の後に16進数がありません");
    }

    /// The four hexadecimal digits of the escape at `at`.
    unsigned readHex4(std::uint64_t at) {
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            // Each digit moves the earlier ones up four bits: for 3042 the value goes 0x3, 0x30,
            // 0x304, 0x3042.
            value = value << 4 | hexDigit(at);
        }
        return value;
    }

    /// Undoes the escape whose backslash, at `at`, was read; a wrong one fails there.
    void readEscape(std::string& out, std::uint64_t at) {
        const int c = stringByte();
        switch (c) {
            case '"':
            case '\\':
            case '/':
                out += static_cast<char>(c);
                return;
            case 'b':
                out += '\b';
                return;
            case 'f':
                out += '\f';
                return;
            case 'n':
                out += '\n';
                return;
            case 'r':
                out += '\r';
                return;
            case 't':
                out += '\t';
                return;
            case 'u':
                break;
            default:
                failAt(at, "文字列のエスケープが正しくありません");
        }
        unsigned code = readHex4(at);
        // Characters beyond 0xFFFF come as two escapes, a high half and then a low half. One half
        // without the other is no character and fails, whichever comes first.
        if (code >= 0xD800 && code < 0xDC00) {
            // The || settles the order: the backslash is read before the u.
            if (stringByte() != '\\' || stringByte() != 'u') {
                failAt(at, "サロゲートの対がそろっていません");
            }
            const unsigned low = readHex4(at);
            if (low < 0xDC00 || low >= 0xE000) {
                failAt(at, "サロゲートの対がそろっていません");
            }
            // Each half carries ten bits. D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        } else if (code >= 0xDC00 && code < 0xE000) {
            failAt(at, "サロゲートの対がそろっていません");
        }
        AppendUtf8(out, code);
    }

    // The first byte tells the length, and each later one holds six bits under 0x80. 0x3042
    // becomes E3 81 82 and 0x1F600 becomes F0 9F 98 80. The caller has already joined or refused
    // surrogates, so none is encoded here.
    static void AppendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | code >> 6);
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | code >> 12);
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | code >> 18);
            out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    const ByteSource& source_;
    std::unique_ptr<char[]> buffer_;
    std::size_t pos_ = 0;
    std::size_t size_ = 0;
    std::uint64_t consumed_ = 0;
};

/// What an entry's object tells beyond the entry itself.
struct EntryFields {
    std::string name;
    bool hasName = false;
    bool hasMode = false;
    std::uint32_t mode = 0;
    bool notRegular = false;
    // Tells that the file has more than one name without telling how many; it matters only when no
    // link count is given.
    bool linked = false;
    bool hasIno = false;
    bool hasDevice = false;
    // Holds only while hasDevice is set; otherwise the parent's device is used.
    std::uint64_t device = 0;
    bool hasAttributes = false;
    bool readError = false;
    std::int64_t nlink = 0;

    /// Back to no fields, keeping the room the name took.
    void reset() {
        // The name is moved out before the fields are cleared and then put back empty, so its
        // memory serves the next entry instead of being allocated anew.
        std::string kept = std::move(name);
        kept.clear();
        *this = {};
        name = std::move(kept);
    }
};

/// The keys of an entry's object that the reader takes.
enum class Key {
    Other,
    Name,
    ApparentSize,
    DiskSize,
    Mtime,
    Inode,
    Device,
    Links,
    Mode,
    LinkCounted,
    NotRegular,
    ReadError,
    Excluded,
    Fault,
    Error,
    Attributes,
};

// Other stands for every key not in the table, whose value readField passes over, so files with
// further keys can still be read.
Key KeyOf(std::string_view key) {
    static const std::pair<std::string_view, Key> Keys[] = {
        {"name", Key::Name},
        {"asize", Key::ApparentSize},
        {"dsize", Key::DiskSize},
        {"mtime", Key::Mtime},
        {"ino", Key::Inode},
        {"dev", Key::Device},
        {"nlink", Key::Links},
        {"mode", Key::Mode},
        {"hlnkc", Key::LinkCounted},
        {"notreg", Key::NotRegular},
        {"read_error", Key::ReadError},
        {"excluded", Key::Excluded},
        {FaultKey, Key::Fault},
        {ErrorKey, Key::Error},
        {AttributesKey, Key::Attributes},
    };
    for (const auto& [text, value] : Keys) {
        // The size is compared first: no key in the table is empty, so key[0] is not read for an
        // empty one.
        if (key.size() == text.size() && key[0] == text[0] && key == text) {
            return value;
        }
    }
    return Key::Other;
}

// A reason not named here counts as a pattern, so an unknown one does not fail the file.
Excluded ExcludedOf(const std::string& reason) {
    if (reason == "otherfs" || reason == "othfs") {
        return Excluded::OtherFileSystem;
    }
    if (reason == "kernfs") {
        return Excluded::KernelFileSystem;
    }
    if (reason == "frmlnk") {
        return Excluded::Link;
    }
    return Excluded::Pattern;
}

/// Reads the saved scan entry by entry, folders with an explicit stack however deep they go.
class ScanFileParser {
  public:
    explicit ScanFileParser(const ByteSource& source) : in_(source) {}

    SavedScan parse() {
        in_.expect('[');
        // The comma operator skips the white space first, so that the offset is that of the number
        // itself.
        const std::uint64_t versionAt = (in_.skipSpace(), in_.offset());
        if (in_.readInteger(0) != 1) {
            in_.failAt(versionAt, "対応していない版のファイルです");
        }
        in_.expect(',');
        // The second version number must be there but does not decide anything.
        in_.readInteger(0);
        in_.expect(',');
        in_.skipSpace();
        if (in_.peek() != '{') {
            in_.fail("メタデータのオブジェクトがありません");
        }
        const std::uint64_t metadataAt = in_.offset();
        const JsonValue metadata = in_.readValue(0);
        // readValue limits single strings and depth but not the sum, so the length of the whole
        // text is tested once it is read.
        if (in_.offset() - metadataAt > LargestMetadata) {
            in_.failAt(metadataAt, "メタデータが大きすぎます");
        }
        scan_.facts = FactsOfMetadata(metadata);
        // Has to be set before readTree, since readEntry uses it for each folder.
        gdu_ = scan_.facts.origin.program == "gdu";
        in_.expect(',');
        in_.skipSpace();
        if (in_.peek() != '[') {
            in_.fail("ドライブのフォルダがありません");
        }
        readTree();
        in_.skipSpace();
        // Later elements of the outer array are for later versions of the format.
        while (in_.peek() == ',') {
            in_.get();
            in_.skipValue();
            in_.skipSpace();
        }
        in_.expect(']');
        if (!in_.atEnd()) {
            in_.fail("ファイルの終わりの後に続きがあります");
        }
        ScanOrigin& origin = scan_.facts.origin;
        // Facts without a root take the path that the first folder has as its name.
        // SavedScanFileSystem finds the root by comparing with this text.
        if (origin.root.empty()) {
            origin.root = std::string(scan_.nameOf(scan_.entries[0]));
        }
        // Must come after the tree: until then entries take over their parent's device, which
        // would otherwise be the made-up one of a renamed folder.
        scan_.indexFolders();
        // Moves the scan out, so a parser can be used only once.
        return std::move(scan_);
    }

  private:
    /// A folder being read: its entry and its last child so far.
    struct Open {
        std::uint32_t entry;
        std::uint32_t lastChild;
    };

    // Reads the tree with one Open for each folder whose array has not ended, the innermost last.
    // For [{"name":"/"},{"name":"a"},[{"name":"b"}]] the entries are 0 for "/", 1 for "a" and 2
    // for "b"; entry 0 has 1 as its first child, and 1 has 2 as its next sibling.
    void readTree() {
        in_.expect('[');
        openFolder(SavedEntry::None);
        while (!open_.empty()) {
            in_.skipSpace();
            const int c = in_.get();
            if (c == ']') {
                open_.pop_back();
                continue;
            }
            if (c != ',') {
                in_.failUnexpected(c, ']');
            }
            in_.skipSpace();
            const std::uint32_t parent = open_.back().entry;
            // An excluded folder was not looked into, so its array may hold only its own object.
            if (scan_.entries[parent].excluded != Excluded::None) {
                in_.fail("除外したフォルダに中身があります");
            }
            const int next = in_.peek();
            if (next == '[') {
                // openFolder expects to stand after the bracket, as it does when readTree opens
                // the root.
                in_.get();
                openFolder(parent);
            } else if (next == '{') {
                readEntry(parent, false);
            } else {
                in_.fail("フォルダの中身があるはずの所に別のものがあります");
            }
        }
    }

    void openFolder(std::uint32_t parent) {
        in_.skipSpace();
        if (in_.peek() != '{') {
            in_.fail("フォルダの最初の要素がオブジェクトではありません");
        }
        const std::uint32_t entry = readEntry(parent, true);
        if (entry != SavedEntry::None) {
            open_.push_back({entry, SavedEntry::None});
        }
    }

    /// Reads one entry's object and links it to `parent`; the entry, or None when it is an
    /// excluded file, which is not recorded.
    std::uint32_t readEntry(std::uint32_t parent, bool folderArray) {
        const std::uint64_t at = in_.offset();
        SavedEntry entry;
        EntryFields& fields = fields_;
        fields.reset();
        readFields(entry, fields);
        if (!fields.hasName) {
            in_.failAt(at, "名前のないエントリがあります");
        }
        const bool root = parent == SavedEntry::None;
        // The root is exempt, as its name is a whole path. Elsewhere names are joined to their
        // folder's location, where a "/" or ".." would lead to another folder.
        if (!root && !IsEntryName(fields.name)) {
            in_.failAt(at, "エントリの名前に使えない文字があります");
        }
        if (root && fields.name.empty()) {
            in_.failAt(at, "ドライブのフォルダに名前がありません");
        }
        // An object outside an array of its own can still be a folder: its mode may say so, or it
        // is excluded as another file system or a kernel one, which are folders by nature.
        entry.folder = folderArray || (fields.hasMode && S_ISDIR(fields.mode)) ||
                       entry.excluded == Excluded::OtherFileSystem ||
                       entry.excluded == Excluded::KernelFileSystem;
        // Its size is unknown, so nothing is recorded but the mark on the folder it was in.
        if (!entry.folder && entry.excluded != Excluded::None) {
            if (parent != SavedEntry::None) {
                scan_.entries[parent].namesExcluded = true;
            }
            return SavedEntry::None;
        }
        const SavedEntry* parentEntry = root ? nullptr : &scan_.entries[parent];
        // A device is written only where it is needed: with the root on device 5, a folder that
        // gives only inode 12 becomes {5, 12}. If a folder gives device 7, the entries under it
        // take 7.
        const std::uint64_t device = fields.hasDevice         ? fields.device
                                     : parentEntry != nullptr ? parentEntry->identity.device
                                                              : 0;
        // With neither key the identity stays at its default; a folder is then given one by
        // indexFolders.
        if (fields.hasIno || fields.hasDevice) {
            entry.identity = {device, fields.hasIno ? entry.identity.inode : 0};
        }
        if (entry.folder) {
            // With gdu_ set, the folder's own sizes are not taken: the length becomes 0 and the
            // disk size "not given".
            if (gdu_) {
                entry.apparentSize = 0;
                entry.diskSize = -1;
            }
            // Replaces whatever bits the file gave: a folder's attributes come only from its being
            // one and from its name.
            entry.attributes = static_cast<std::uint8_t>(
                Attribute::Directory | (fields.name.starts_with('.') ? Attribute::Hidden : 0));
        } else {
            // Either sign is enough to make it something other than a regular file; without both
            // it counts as regular.
            const bool regular = !fields.notRegular && (!fields.hasMode || S_ISREG(fields.mode));
            if (!fields.hasAttributes) {
                std::uint32_t attributes = FileAttributesOf(fields.name, regular);
                // Without a mode nothing tells whether the file may be written, so it is not
                // marked. Mode 0444 marks it, 0644 does not.
                if (fields.hasMode && (fields.mode & S_IWUSR) == 0) {
                    attributes |= Attribute::ReadOnly;
                }
                entry.attributes = static_cast<std::uint8_t>(attributes);
            }
            // A count wins over the flag. The flag alone gives 2, the least that means several
            // names; a count too large for the field is held at its largest value.
            entry.links = fields.nlink > 0
                              ? static_cast<std::uint32_t>(std::min<std::int64_t>(
                                    fields.nlink, std::numeric_limits<std::uint32_t>::max()))
                          : fields.linked ? 2
                                          : 1;
            if (!fields.hasIno) {
                entry.links = 1;  // nothing tells its other names from other files
            }
        }
        // Files of other programs tell only that reading failed, so a general fault stands in for
        // the reason.
        if (entry.folder && fields.readError && entry.fault == ListingFault::None) {
            entry.fault = ListingFault::ReadFailed;
        }
        // The fault and error keys count only together with read_error. This is settled here,
        // after the whole object, because they may come before it.
        if (!fields.readError) {
            entry.fault = ListingFault::None;
            entry.error = 0;
        }
        // The last index given out stays below None, which marks the end of child lists.
        if (scan_.entries.size() >= SavedEntry::None - 1) {
            in_.failAt(at, "エントリが多すぎます");
        }
        const auto index = static_cast<std::uint32_t>(scan_.entries.size());
        // Before push_back, which stores a copy: the place of the name would otherwise be missing
        // from it.
        scan_.storeName(entry, fields.name);
        scan_.entries.push_back(entry);
        if (!root) {
            // The parent is still on top, since openFolder pushes a new folder only after this
            // returns. Keeping the last child lets the next be added without walking the list, in
            // file order.
            Open& folder = open_.back();
            if (folder.lastChild == SavedEntry::None) {
                scan_.entries[parent].firstChild = index;
            } else {
                scan_.entries[folder.lastChild].nextSibling = index;
            }
            folder.lastChild = index;
        }
        return index;
    }

    /// A name of an entry inside a folder: not empty, no "/" or NUL, not "." or "..".
    static bool IsEntryName(std::string_view name) {
        return !name.empty() && name != "." && name != ".." &&
               name.find('/') == std::string_view::npos &&
               name.find('\0') == std::string_view::npos;
    }

    void readFields(SavedEntry& entry, EntryFields& fields) {
        in_.expect('{');
        in_.skipSpace();
        // An empty object is accepted here; readEntry then fails it for having no name.
        if (in_.peek() == '}') {
            in_.get();
            return;
        }
        do {
            in_.readString(key_, LongestName);
            in_.expect(':');
            readField(entry, fields);
        } while (!in_.nextOf('}'));
    }

    // Only stores values; what depends on several keys waits for readEntry. A key given twice
    // keeps its last value.
    void readField(SavedEntry& entry, EntryFields& fields) {
        switch (KeyOf(key_)) {
            case Key::Name:
                // The limit of 4096 bytes keeps names well within the 16 bits of nameSize and
                // within one name block.
                in_.readString(fields.name, LongestName);
                fields.hasName = true;
                break;
            case Key::ApparentSize:
                entry.apparentSize = in_.readInteger(0);
                break;
            case Key::DiskSize:
                entry.diskSize = in_.readInteger(0);
                break;
            case Key::Mtime:
                // Times may be negative, for files dated before 1970.
                entry.mtime = in_.readInteger(std::numeric_limits<std::int64_t>::min());
                entry.hasMtime = true;
                break;
            case Key::Inode:
                entry.identity.inode = static_cast<std::uint64_t>(in_.readInteger(0));
                fields.hasIno = true;
                break;
            case Key::Device:
                fields.device = static_cast<std::uint64_t>(in_.readInteger(0));
                fields.hasDevice = true;
                break;
            case Key::Links:
                fields.nlink = in_.readInteger(0);
                break;
            case Key::Mode:
                // Held at the largest 32-bit value, as a plain cast would drop the high bits and
                // could leave a mode that looks valid.
                fields.mode = static_cast<std::uint32_t>(std::min<std::int64_t>(
                    in_.readInteger(0), std::numeric_limits<std::uint32_t>::max()));
                fields.hasMode = true;
                break;
            case Key::LinkCounted:
                fields.linked = in_.readBool();
                break;
            case Key::NotRegular:
                fields.notRegular = in_.readBool();
                break;
            case Key::ReadError:
                fields.readError = in_.readBool();
                break;
            case Key::Excluded: {
                std::string reason;
                in_.readString(reason, LongestName);
                entry.excluded = ExcludedOf(reason);
                break;
            }
            case Key::Fault: {
                const std::uint64_t at = (in_.skipSpace(), in_.offset());
                const std::int64_t fault = in_.readInteger(0);
                // Tested before the cast, so that only numbers up to the last accepted fault
                // become a ListingFault.
                if (fault > static_cast<std::int64_t>(ListingFault::DetailsUnreadable)) {
                    in_.failAt(at, "フォルダの読めなかった理由が正しくありません");
                }
                entry.fault = static_cast<ListingFault>(fault);
                break;
            }
            case Key::Error:
                // A larger number is held at the field's largest value instead of wrapping to a
                // negative one.
                entry.error = static_cast<std::int32_t>(std::min<std::int64_t>(
                    in_.readInteger(0), std::numeric_limits<std::int32_t>::max()));
                break;
            case Key::Attributes:
                // Held to one byte, with the folder bit taken out: whether an entry is a folder is
                // decided in readEntry alone.
                entry.attributes = static_cast<std::uint8_t>(
                    std::min<std::int64_t>(in_.readInteger(0), 0xFF) & ~Attribute::Directory);
                fields.hasAttributes = true;
                break;
            case Key::Other:
                in_.skipValue();
                break;
        }
    }

    JsonInput in_;
    SavedScan scan_;
    std::vector<Open> open_;
    // A member rather than a local, so its memory is used again from key to key.
    std::string key_;
    EntryFields fields_;
    bool gdu_ = false;
};

}  // namespace

// The text shown begins with the byte offset, while offset and reason are also kept apart for
// callers that word the message themselves.
ScanFileError::ScanFileError(std::uint64_t offset, const std::string& reason)
    : std::runtime_error(std::to_string(offset) + " バイト目: " + reason),
      offset_(offset),
      reason_(reason) {}

// The parser lives only for this call, so its reference to the source holds. A failure throws, and
// no half-read scan is returned.
SavedScan ReadScanFile(const ByteSource& source) {
    return ScanFileParser(source).parse();
}

}  // namespace qelm
