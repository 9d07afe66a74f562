#include "listing/ExportOrder.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <iterator>
#include <memory>
#include <numeric>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "listing/FilePairs.h"
#include "listing/PairSort.h"
#include "listing/UntouchedArray.h"
#include "platform/ShiftJis.h"

namespace qelm {

namespace {

// Many pieces a thread, so that a thread the machine holds up holds up little.
constexpr std::size_t PieceSize = 1 << 12;

enum class Order { Date, Size, Extension };

Order OrderOf(std::int32_t sortColumn) {
    switch (sortColumn) {
        case 1:
            return Order::Date;
        case 2:
            return Order::Size;
        case 5:
            return Order::Extension;
        default:
            throw std::invalid_argument("sort column " + std::to_string(sortColumn));
    }
}

/// The place of each folder text of the table in the order of the texts (CompareKeys); equal
/// texts share their place.
std::vector<std::uint32_t> FolderPlaces(const FileTable& files) {
    // The table keeps a folder's text as what follows another's: each is made whole once, the
    // texts end to end, while they are ordered.
    std::string texts;
    std::vector<std::size_t> ends;
    ends.reserve(files.folderCount());
    for (std::size_t e = 0; e < files.folderCount(); ++e) {
        files.appendFolderText(texts, e);
        ends.push_back(texts.size());
    }
    PairList pairs;
    pairs.reserve(ends.size());
    for (std::size_t e = 0, start = 0; e < ends.size(); start = ends[e++]) {
        pairs.push_back({{std::string_view(texts).substr(start, ends[e] - start), {}}, e});
    }
    SortPairs(pairs);
    std::vector<std::uint32_t> places(pairs.size());
    std::uint32_t place = 0;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (i > 0 && pairs[i].key.head != pairs[i - 1].key.head) {
            ++place;
        }
        places[pairs[i].number] = place;
    }
    return places;
}

/// The date text's fields (two digits each, the year's last two) packed in their order: the
/// text, with its fixed separators, orders as this number and is equal where it is equal.
std::uint64_t DateNumber(std::int32_t packed) {
    const auto bits = static_cast<std::uint32_t>(packed);
    const std::uint32_t date = bits >> 16;
    const std::uint32_t time = bits & 0xFFFF;
    const std::uint64_t year = (1980 + (date >> 9)) % 100;
    return year << 20 | (date >> 5 & 15) << 16 | (date & 31) << 11 | (time >> 11) << 6 |
           (time >> 5 & 63);
}

/// A number that orders as the size key does (AppendSizeKey: the length of the decimal text,
/// then the text), `cap` at most: odd and below `cap` only for a size at or above zero whose key
/// it alone gives. A negative size's text sorts after the sizes of fewer digits and before those
/// of as many.
std::uint64_t SizeNumber(std::int64_t size, std::uint64_t cap) {
    if (size >= 0) {
        const auto value = static_cast<std::uint64_t>(size);
        return value >= cap / 2 ? cap : 2 * value + 1;
    }
    char digits[24];
    const auto [end, error] = std::to_chars(std::begin(digits), std::end(digits), size);
    const auto length = static_cast<std::size_t>(end - digits);
    std::uint64_t power = 1;
    for (std::size_t i = 1; i < length && power <= cap; ++i) {
        power *= 10;
    }
    return power > cap / 2 ? cap : 2 * power;
}

/// The first `bytes` bytes of the form of `head` joined to `tail` as a big-endian number, padded
/// with zero bytes: keys whose numbers differ are in the order of their numbers.
std::uint64_t FormNumber(std::string_view head, std::string_view tail, std::size_t bytes) {
    std::uint64_t number = 0;
    std::size_t taken = 0;
    for (const std::string_view part : {head, tail}) {
        for (std::size_t i = 0; i < part.size() && taken < bytes; ++i, ++taken) {
            number = number << 8 | static_cast<unsigned char>(part[i]);
        }
    }
    return number << 8 * (bytes - taken);
}

/// The places of the upper-cased extensions among each other, when the joined keys of two
/// extensions are in one order whatever their folders: where neither form begins the other, or
/// the rest of the longer one differs early from the bytes every folder text's form begins
/// with. Then a record's number can be its extension's place above its folder's, and records
/// of equal numbers have equal keys; where not, the numbers are the keys' first bytes.
class ExtensionPlaces {
  public:
    /// For `files`, whose folders' places take `folderBits` bits and whose numbers `bits`.
    ExtensionPlaces(const FileTable& files, unsigned folderBits, unsigned bits) {
        std::vector<std::string_view> raw = DistinctExtensions(files);
        struct Extension {
            std::string upper;
            std::string form;
        };
        std::vector<Extension> extensions;
        std::unordered_map<std::string, std::uint32_t> byUpper;
        std::vector<std::uint32_t> ofRaw;
        std::string storage;
        for (const std::string_view extension : raw) {
            std::string upper = UpperCased(extension);
            const auto [at, added] =
                byUpper.try_emplace(upper, static_cast<std::uint32_t>(extensions.size()));
            if (added) {
                const std::string form(ShiftJisSortForm(upper, storage));
                extensions.push_back({std::move(upper), form});
            }
            ofRaw.push_back(at->second);
        }
        const std::string folderStart = CommonFolderStart(files);
        std::vector<std::uint32_t> order(extensions.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return std::tie(extensions[a].form, extensions[a].upper) <
                   std::tie(extensions[b].form, extensions[b].upper);
        });
        // The forms that begin one another follow each other in that order; each such pair must
        // be decided by the folders' first bytes. A long chain of them is left to the texts.
        std::size_t checks = 0;
        for (std::size_t i = 0; i < order.size() && exact_; ++i) {
            const std::string_view shorter = extensions[order[i]].form;
            for (std::size_t j = i + 1; j < order.size() && exact_; ++j) {
                const std::string_view longer = extensions[order[j]].form;
                if (!longer.starts_with(shorter)) {
                    break;
                }
                exact_ = ++checks <= 4 * order.size() + 1024 &&
                         FolderStartDecides(folderStart, longer.substr(shorter.size())) != 0;
            }
        }
        exact_ = exact_ && std::bit_width(extensions.size()) + folderBits <= bits;
        if (!exact_) {
            return;
        }
        std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            const std::string_view formA = extensions[a].form;
            const std::string_view formB = extensions[b].form;
            if (formB.starts_with(formA)) {
                return FolderStartDecides(folderStart, formB.substr(formA.size())) < 0;
            }
            if (formA.starts_with(formB)) {
                return FolderStartDecides(folderStart, formA.substr(formB.size())) > 0;
            }
            return formA < formB;
        });
        std::vector<std::uint32_t> placeOfExtension(extensions.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            placeOfExtension[order[i]] = static_cast<std::uint32_t>(i);
        }
        for (std::size_t i = 0; i < raw.size(); ++i) {
            places_.emplace(raw[i], placeOfExtension[ofRaw[i]]);
        }
    }

    bool exact() const { return exact_; }

    /// The place of the extension whose raw bytes are `extension`; when exact().
    std::uint32_t placeOf(std::string_view extension) const { return places_.at(extension); }

  private:
    /// The raw extensions of the records, each once; found on this thread, as they are few.
    static std::vector<std::string_view> DistinctExtensions(const FileTable& files) {
        std::unordered_set<std::string_view> seen;
        for (std::size_t f = 0; f < files.recordCount(); ++f) {
            seen.insert(files.rawExtension(f));
        }
        return {seen.begin(), seen.end()};
    }

    /// The bytes the form of every folder text begins with.
    static std::string CommonFolderStart(const FileTable& files) {
        std::string start;
        std::string text;
        std::string storage;
        for (std::size_t e = 0; e < files.folderCount(); ++e) {
            text.clear();
            files.appendFolderText(text, e);
            const std::string_view form = ShiftJisSortForm(text, storage);
            if (e == 0) {
                start = form;
            }
            start.resize(static_cast<std::size_t>(
                std::mismatch(start.begin(), start.end(), form.begin(), form.end()).first -
                start.begin()));
        }
        return start;
    }

    /// The order of a folder text's form against `rest`, the bytes of a longer extension's form
    /// beyond a shorter one's, when every folder's form begins with `folderStart`: negative or
    /// positive, 0 where the folders decide.
    static int FolderStartDecides(std::string_view folderStart, std::string_view rest) {
        const std::size_t known = std::min(folderStart.size(), rest.size());
        return folderStart.substr(0, known).compare(rest.substr(0, known));
    }

    std::unordered_map<std::string_view, std::uint32_t> places_;
    bool exact_ = true;
};

/// The order of the records' words: by the number above the record, and where the numbers are
/// equal by the keys themselves, then the record (the sort of the pairs is stable).
class WordLess {
  public:
    WordLess(const FileTable& files, Order order, unsigned recordBits)
        : files_(files),
          order_(order),
          recordBits_(recordBits),
          cap_(~std::uint64_t{0} >> recordBits),
          folderPlaces_(FolderPlaces(files)),
          folderBits_(static_cast<unsigned>(std::bit_width(folderPlaces_.size()))),
          extensions_(order == Order::Extension
                          ? std::make_unique<ExtensionPlaces>(files, folderBits_, 64 - recordBits)
                          : nullptr) {}
    WordLess(const WordLess&) = delete;
    WordLess& operator=(const WordLess&) = delete;

    std::uint64_t cap() const { return cap_; }
    unsigned recordBits() const { return recordBits_; }

    /// The places of the extensions, where they give the numbers of extension order.
    const ExtensionPlaces* extensionPlaces() const {
        return extensions_ != nullptr && extensions_->exact() ? extensions_.get() : nullptr;
    }

    /// The number of a record in extension order by the places of its extension and folder.
    std::uint64_t placesOf(std::uint32_t extensionPlace, std::size_t record) const {
        return std::uint64_t{extensionPlace} << folderBits_ |
               folderPlaces_[files_.folderEntryOf(record)];
    }

    bool operator()(std::uint64_t a, std::uint64_t b) const {
        const std::uint64_t numberA = a >> recordBits_;
        if (numberA != b >> recordBits_) {
            return a < b;
        }
        const std::size_t recordA = a & recordMask();
        const std::size_t recordB = b & recordMask();
        if (const int c = compareEqualNumbers(numberA, recordA, recordB); c != 0) {
            return c < 0;
        }
        return recordA < recordB;
    }

  private:
    std::uint64_t recordMask() const { return (std::uint64_t{1} << recordBits_) - 1; }

    /// The keys of two records whose numbers are equal.
    int compareEqualNumbers(std::uint64_t number, std::size_t a, std::size_t b) const {
        if (extensionPlaces() != nullptr) {
            return 0;
        }
        if (files_.folderEntryOf(a) == files_.folderEntryOf(b) && order_ != Order::Extension &&
            isWholeKey(number)) {
            return 0;
        }
        switch (order_) {
            case Order::Date:
                break;
            case Order::Size:
                if (!isWholeKey(number)) {
                    if (const int c = SizeKeyOf(files_.size(a)).compare(SizeKeyOf(files_.size(b)));
                        c != 0) {
                        return c;
                    }
                }
                break;
            case Order::Extension:
                // Extensions of the same bytes are upper-cased alike.
                if (files_.rawExtension(a) != files_.rawExtension(b)) {
                    std::string extA;
                    std::string extB;
                    files_.appendField(extA, a, FileField::FileExt);
                    files_.appendField(extB, b, FileField::FileExt);
                    if (extA != extB) {
                        return CompareKeys({extA, files_.fileFolder(a)},
                                           {extB, files_.fileFolder(b)});
                    }
                }
                break;
        }
        // Equal heads: the joined keys are in the order of their folder texts.
        const std::uint32_t placeA = folderPlaces_[files_.folderEntryOf(a)];
        const std::uint32_t placeB = folderPlaces_[files_.folderEntryOf(b)];
        return placeA < placeB ? -1 : (placeA > placeB ? 1 : 0);
    }

    /// Whether records of this number have the same key head.
    bool isWholeKey(std::uint64_t number) const {
        return order_ == Order::Date || (order_ == Order::Size && number % 2 == 1 && number < cap_);
    }

    const FileTable& files_;
    const Order order_;
    const unsigned recordBits_;
    const std::uint64_t cap_;  // the greatest number above a record
    const std::vector<std::uint32_t> folderPlaces_;
    const unsigned folderBits_;
    const std::unique_ptr<const ExtensionPlaces> extensions_;
};

/// The word of `record`: its number above the record.
class WordMaker {
  public:
    WordMaker(const FileTable& files, Order order, const WordLess& less)
        : files_(files), order_(order), less_(less), formBytes_((64 - less.recordBits()) / 8) {}

    std::uint64_t wordOf(std::size_t record) {
        return numberOf(record) << less_.recordBits() | record;
    }

  private:
    std::uint64_t numberOf(std::size_t record) {
        switch (order_) {
            case Order::Date:
                return DateNumber(files_.time(record));
            case Order::Size:
                return SizeNumber(files_.size(record), less_.cap());
            case Order::Extension:
                break;
        }
        if (const ExtensionPlaces* places = less_.extensionPlaces(); places != nullptr) {
            return less_.placesOf(places->placeOf(files_.rawExtension(record)), record);
        }
        ext_.clear();
        files_.appendField(ext_, record, FileField::FileExt);
        const std::string_view extForm = ShiftJisSortForm(ext_, extStorage_);
        // The files of one folder follow each other: its form is made once for them.
        if (const std::size_t entry = files_.folderEntryOf(record); entry != folderEntry_) {
            folderEntry_ = entry;
            folderText_.clear();
            files_.appendFolderText(folderText_, entry);
            folderForm_ = std::string(ShiftJisSortForm(folderText_, folderStorage_));
        }
        return FormNumber(extForm, folderForm_, formBytes_);
    }

    const FileTable& files_;
    const Order order_;
    const WordLess& less_;
    const std::size_t formBytes_;
    std::string ext_;
    std::string extStorage_;
    std::string folderText_;
    std::string folderStorage_;
    std::string folderForm_;
    std::size_t folderEntry_ = SIZE_MAX;
};

/// The records of `words`, sorted by `less`. The words are cut into runs, one per thread (none
/// smaller than MinRunWords), each sorted on its own; the runs are then merged into the records
/// in parts that split every run at the same words, each part on a thread of its own.
std::vector<std::uint32_t> SortedRecords(std::span<std::uint64_t> words, const WordLess& less,
                                         ListingPool* pool) {
    // Smaller runs gain less than it costs to wake a thread; a few parts a thread, so that a
    // thread that is held up holds up little.
    constexpr std::size_t MinRunWords = 1 << 12;
    constexpr std::size_t PartsPerThread = 4;
    // The sorts copy their comparer, which must then not copy the folders' places.
    const auto byWord = [&less](std::uint64_t a, std::uint64_t b) { return less(a, b); };
    const std::size_t threads = ParallelThreads(pool);
    const std::size_t runs = std::clamp<std::size_t>(words.size() / MinRunWords, 1, threads);
    const std::size_t runSize = (words.size() + runs - 1) / runs;
    const auto runOf = [&](std::size_t r) {
        const std::size_t begin = std::min(words.size(), r * runSize);
        return words.subspan(begin, std::min(words.size(), begin + runSize) - begin);
    };
    ParallelFor(pool, runs, 1, [&](std::size_t r, std::size_t) {
        const std::span<std::uint64_t> run = runOf(r);
        std::sort(run.begin(), run.end(), byWord);
    });
    // The parts end at words spread evenly over the runs' sorted words.
    const std::size_t parts = runs == 1 ? 1 : PartsPerThread * threads;
    std::vector<std::uint64_t> ends;
    for (std::size_t r = 0; r < runs; ++r) {
        const std::span<std::uint64_t> run = runOf(r);
        for (std::size_t i = 1; i < parts; ++i) {
            ends.push_back(run[i * run.size() / parts]);
        }
    }
    std::sort(ends.begin(), ends.end(), byWord);
    // bounds[p * runs + r]: where part p begins in run r.
    std::vector<std::size_t> bounds((parts + 1) * runs);
    std::vector<std::size_t> partAt(parts + 1);
    for (std::size_t p = 0; p <= parts; ++p) {
        for (std::size_t r = 0; r < runs; ++r) {
            const std::span<std::uint64_t> run = runOf(r);
            std::size_t bound = p == 0 ? 0 : run.size();
            if (p > 0 && p < parts) {
                const std::uint64_t end = ends[p * ends.size() / parts];
                bound = static_cast<std::size_t>(
                    std::lower_bound(run.begin(), run.end(), end, byWord) - run.begin());
            }
            bounds[p * runs + r] = bound;
            partAt[p] += bound;
        }
    }
    std::vector<std::uint32_t> records(words.size());
    ParallelFor(pool, parts, 1, [&](std::size_t p, std::size_t) {
        struct Next {
            std::span<std::uint64_t>::iterator at;
            std::span<std::uint64_t>::iterator end;
        };
        std::vector<Next> heads;
        for (std::size_t r = 0; r < runs; ++r) {
            const std::span<std::uint64_t> run = runOf(r);
            const auto begin = run.begin() + static_cast<std::ptrdiff_t>(bounds[p * runs + r]);
            const auto end = run.begin() + static_cast<std::ptrdiff_t>(bounds[(p + 1) * runs + r]);
            if (begin != end) {
                heads.push_back({begin, end});
            }
        }
        // A heap of the runs' next words, the least on top.
        const auto later = [&less](const Next& a, const Next& b) { return less(*b.at, *a.at); };
        std::make_heap(heads.begin(), heads.end(), later);
        const std::uint64_t recordMask = (std::uint64_t{1} << less.recordBits()) - 1;
        std::size_t at = partAt[p];
        while (!heads.empty()) {
            std::pop_heap(heads.begin(), heads.end(), later);
            Next& least = heads.back();
            records[at++] = static_cast<std::uint32_t>(*least.at & recordMask);
            if (++least.at == least.end) {
                heads.pop_back();
            } else {
                std::push_heap(heads.begin(), heads.end(), later);
            }
        }
    });
    return records;
}

}  // namespace

std::vector<std::uint32_t> ExportFileOrder(const FileTable& files, std::int32_t attributeMask,
                                           std::int32_t sortColumn, ListingPool* pool) {
    const Order order = OrderOf(sortColumn);
    const std::size_t records = files.recordCount();
    const WordLess less(files, order,
                        static_cast<unsigned>(std::max<std::size_t>(1, std::bit_width(records))));
    // First how many records of each piece pass, then the words of each piece at its place.
    const std::size_t pieces = (records + PieceSize - 1) / PieceSize;
    std::vector<std::size_t> placeOfPiece(pieces + 1);
    ParallelFor(pool, records, PieceSize, [&](std::size_t begin, std::size_t end) {
        std::size_t count = 0;
        for (std::size_t f = begin; f < end; ++f) {
            count += PassesAttributeFilter(files.attributes(f), attributeMask) ? 1 : 0;
        }
        placeOfPiece[begin / PieceSize + 1] = count;
    });
    for (std::size_t i = 1; i < placeOfPiece.size(); ++i) {
        placeOfPiece[i] += placeOfPiece[i - 1];
    }
    const std::size_t passing = placeOfPiece.back();
    UntouchedArray<std::uint64_t> words(passing);
    ParallelFor(pool, records, PieceSize, [&](std::size_t begin, std::size_t end) {
        WordMaker maker(files, order, less);
        std::size_t place = placeOfPiece[begin / PieceSize];
        for (std::size_t f = begin; f < end; ++f) {
            if (PassesAttributeFilter(files.attributes(f), attributeMask)) {
                words[place++] = maker.wordOf(f);
            }
        }
    });
    return SortedRecords(words.all(), less, pool);
}

}  // namespace qelm
