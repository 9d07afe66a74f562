#include "listing/PairSort.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>

#include "engine/TextFormat.h"
#include "platform/ShiftJis.h"

namespace qelm {

namespace {

constexpr std::size_t PrefixSize = sizeof(std::uint64_t);

/// The bytes of a key from an offset on: the rest of the part the offset lies in, and the part
/// after it.
struct KeyRest {
    KeyRest(const SortKey& key, std::size_t offset) {
        if (offset < key.head.size()) {
            part = key.head.substr(offset);
            after = key.tail;
        } else {
            part = key.tail.substr(offset - key.head.size());
        }
    }

    /// Moves on to the next part when this one is used up; false when the key has ended.
    bool more() {
        if (part.empty()) {
            part = after;
            after = {};
        }
        return !part.empty();
    }

    std::string_view part;
    std::string_view after;
};

/// CompareKeys for two keys whose first `offset` bytes are known to be equal; both keys are at
/// least that long. Bytes that need not be compared are never read.
int CompareKeysFrom(const SortKey& a, const SortKey& b, std::size_t offset) {
    KeyRest restA(a, offset);
    KeyRest restB(b, offset);
    for (;;) {
        const bool moreA = restA.more();
        const bool moreB = restB.more();
        if (!moreA || !moreB) {
            return moreA ? 1 : (moreB ? -1 : 0);
        }
        const std::size_t n = std::min(restA.part.size(), restB.part.size());
        // The files of one folder share the bytes of its path, so equal keys often are the
        // same bytes.
        if (restA.part.data() != restB.part.data()) {
            if (const int c = std::memcmp(restA.part.data(), restB.part.data(), n); c != 0) {
                return c;
            }
        }
        restA.part.remove_prefix(n);
        restB.part.remove_prefix(n);
    }
}

/// The first 8 bytes of the joined key as a big-endian number, padded with zero bytes. Two
/// keys whose prefixes differ are in the order of their prefixes, so most comparisons of a
/// sort need not follow the views into the tables.
std::uint64_t KeyPrefix(const SortKey& key) {
    std::uint64_t prefix = 0;
    std::size_t taken = 0;
    for (const std::string_view part : {key.head, key.tail}) {
        for (std::size_t i = 0; i < part.size() && taken < PrefixSize; ++i, ++taken) {
            prefix |= std::uint64_t{static_cast<unsigned char>(part[i])} << (56 - 8 * taken);
        }
    }
    return prefix;
}

std::size_t KeySize(const SortKey& key) {
    return key.head.size() + key.tail.size();
}

/// The joined texts of two keys in unsigned byte order.
int CompareBytes(const SortKey& a, const SortKey& b) {
    return CompareKeysFrom(a, b, 0);
}

/// The code page 932 forms of the keys of one list, each text converted once. The files of one
/// folder share the bytes of its path and follow each other, so a part whose bytes are those
/// of the same part of the key before takes that key's form.
class SortForms {
  public:
    /// The form of `key`, its parts converted each on its own; a view of the key itself when
    /// both parts are ASCII. The forms stay valid as long as this object.
    SortKey formOf(const SortKey& key) {
        return {head_.formOf(key.head, store_), tail_.formOf(key.tail, store_)};
    }

  private:
    struct Part {
        std::string_view formOf(std::string_view text, std::deque<std::string>& store) {
            if (text.data() != last.data() || text.size() != last.size()) {
                last = text;
                std::string& storage = store.emplace_back();
                lastForm = ShiftJisSortForm(text, storage);
                if (lastForm.data() == text.data()) {
                    store.pop_back();
                }
            }
            return lastForm;
        }

        std::string_view last;
        std::string_view lastForm;
    };

    std::deque<std::string> store_;  // never moves its strings, so the forms' views hold
    Part head_;
    Part tail_;
};

bool IsOwnForm(const SortKey& form, const SortKey& key) {
    return form.head.data() == key.head.data() && form.tail.data() == key.tail.data();
}

/// The positions of the pairs in stable ascending order of their keys.
std::vector<std::size_t> StableOrder(const PairList& pairs) {
    // Neighbours with equal keys are sorted as one run: in name order every file of a folder
    // has the folder's path as its key, and the files of a folder lie together. A run's form
    // is its first key's, kept apart only where it is not the key itself.
    constexpr std::uint32_t OwnForm = UINT32_MAX;
    struct Run {
        std::uint64_t prefix;
        std::uint32_t first;
        std::uint32_t end;
        std::uint32_t form;  // index into `forms`, or OwnForm
    };
    SortForms converter;
    std::vector<SortKey> forms;
    std::vector<Run> runs;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const SortKey& key = pairs[i].key;
        if (i > 0 && CompareBytes(pairs[i - 1].key, key) == 0) {
            runs.back().end = static_cast<std::uint32_t>(i + 1);
            continue;
        }
        const SortKey form = converter.formOf(key);
        std::uint32_t formIndex = OwnForm;
        if (!IsOwnForm(form, key)) {
            formIndex = static_cast<std::uint32_t>(forms.size());
            forms.push_back(form);
        }
        runs.push_back({KeyPrefix(form), static_cast<std::uint32_t>(i),
                        static_cast<std::uint32_t>(i + 1), formIndex});
    }
    const auto formOf = [&](const Run& run) -> const SortKey& {
        return run.form == OwnForm ? pairs[run.first].key : forms[run.form];
    };
    std::stable_sort(runs.begin(), runs.end(), [&](const Run& a, const Run& b) {
        if (a.prefix != b.prefix) {
            return a.prefix < b.prefix;
        }
        // Equal prefixes: the bytes both forms have of the first 8 are equal.
        const SortKey& formA = formOf(a);
        const SortKey& formB = formOf(b);
        const std::size_t known = std::min({PrefixSize, KeySize(formA), KeySize(formB)});
        if (const int c = CompareKeysFrom(formA, formB, known); c != 0) {
            return c < 0;
        }
        // Equal forms that are the keys themselves are equal keys.
        return (a.form != OwnForm || b.form != OwnForm) &&
               CompareBytes(pairs[a.first].key, pairs[b.first].key) < 0;
    });

    std::vector<std::size_t> order;
    order.reserve(pairs.size());
    for (const Run& run : runs) {
        for (std::size_t i = run.first; i < run.end; ++i) {
            order.push_back(i);
        }
    }
    return order;
}

/// Puts the pairs `order[0]` to `order[placed - 1]` in front, in that order, followed by all
/// other pairs in the order they had.
void Arrange(PairList& pairs, const std::vector<std::size_t>& order, std::size_t placed) {
    PairList arranged;
    arranged.reserve(pairs.size());
    for (std::size_t i = 0; i < placed; ++i) {
        arranged.push_back(pairs[order[i]]);
    }
    if (placed < pairs.size()) {
        std::vector<bool> taken(pairs.size());
        for (std::size_t i = 0; i < placed; ++i) {
            taken[order[i]] = true;
        }
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            if (!taken[i]) {
                arranged.push_back(pairs[i]);
            }
        }
    }
    pairs = std::move(arranged);
}

}  // namespace

int CompareKeys(const SortKey& a, const SortKey& b) {
    SortForms forms;
    const SortKey formA = forms.formOf(a);
    if (const int c = CompareBytes(formA, forms.formOf(b)); c != 0) {
        return c;
    }
    return CompareBytes(a, b);
}

void SortPairs(PairList& pairs) {
    if (pairs.size() > 1) {
        Arrange(pairs, StableOrder(pairs), pairs.size());
    }
}

bool SortFileSort(PairList& pairs, PassMode mode, const std::atomic<std::uint8_t>& continueFlag,
                  SortObserver& observer) {
    if (mode == PassMode::Counter) {
        observer.CounterStarted();
    }
    if (pairs.size() < 2 || continueFlag == 0) {
        return continueFlag != 0;
    }
    // The order is known after one sort; the passes only mark its pairs as placed, keeping one
    // pause point per pair.
    const std::vector<std::size_t> order = StableOrder(pairs);
    std::size_t placed = 0;
    while (placed < pairs.size() && continueFlag != 0) {
        ++placed;
        observer.PassEnded(mode, static_cast<std::int32_t>(placed));
    }
    Arrange(pairs, order, placed);
    return continueFlag != 0;
}

std::string CounterStartText() {
    return "終了行.....         ";
}

std::string CounterText(std::int32_t pass) {
    return "終了行.....  " + IntToStr(pass);
}

}  // namespace qelm
