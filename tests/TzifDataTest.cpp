/*
 * Builds compiled time zone files in memory and checks how they are read. The files all start from
 * TwoSummers, whose parts a case alters before ZoneFile::bytes writes them out. One test puts each
 * file in a folder of its own and compares the zone LoadLocalZone gives with the C library at many
 * times. The other hands the bytes straight to TzifData::Parse, whole, cut short and without
 * types.
 */
#include "platform/TzifData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CLibraryClock.h"
#include "GeneratedLocales.h"
#include "TempFolder.h"
#include "TimeZoneFor.h"
#include "platform/LocalZone.h"

namespace qelm {
namespace {

/// The parts of a compiled zone file, written out as zic writes them.
struct ZoneFile {
    // With '\0' only the block of 4-byte times is written; otherwise a block of 8-byte times and
    // the footer follow it.
    char version = '2';
    std::vector<std::int64_t> changes;
    // Entry i is the index in types of what holds from changes[i] on. Only the length of changes
    // goes into the file, so both must be equally long, or the parts after them shift.
    std::vector<std::uint8_t> typeAfter;
    struct Type {
        std::int32_t offset;
        std::uint8_t daylight;
        std::uint8_t nameIndex;
    };
    std::vector<Type> types;
    // The length is given because the text holds NULs, and without it the string would end at the
    // first. A nameIndex of 0 is AAA, one of 4 is BBB.
    std::string names = std::string("AAA\0BBB\0", 8);
    // The second number is the whole correction from then on, not a step, so taking a leap second
    // out lowers it.
    std::vector<std::pair<std::int64_t, std::int32_t>> leaps;
    std::string footer;

    std::string bytes() const {
        std::string out = block(4);
        if (version != '\0') {
            out += block(8) + "\n" + footer + "\n";
        }
        return out;
    }

  private:
    // Writes the low width bytes, highest first: 258 in 4 bytes is 0, 0, 1, 2. A time too large
    // for 4 bytes loses its upper part in the first block.
    static void Put(std::string& out, std::uint64_t value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            out += static_cast<char>(value >> (8 * i) & 0xFF);
        }
    }
    // The header takes 44 bytes: 4 + 1 + 15, then six counts of 4. A reader finds the parts by
    // these counts alone, so their order is fixed, and it is not that of the counts: leaps are
    // counted third but written last.
    std::string block(int width) const {
        std::string out = "TZif";
        out += version;
        out += std::string(15, '\0');
        for (const std::size_t count : {std::size_t{0}, std::size_t{0}, leaps.size(),
                                        changes.size(), types.size(), names.size()}) {
            Put(out, count, 4);
        }
        for (const std::int64_t change : changes) {
            Put(out, static_cast<std::uint64_t>(change), width);
        }
        for (const std::uint8_t type : typeAfter) {
            Put(out, type, 1);
        }
        for (const Type& type : types) {
            Put(out, static_cast<std::uint32_t>(type.offset), 4);
            Put(out, type.daylight, 1);
            Put(out, type.nameIndex, 1);
        }
        out += names;
        for (const auto& [at, correction] : leaps) {
            Put(out, static_cast<std::uint64_t>(at), width);
            Put(out, static_cast<std::uint32_t>(correction), 4);
        }
        return out;
    }
};

// 2020 and 2021 in New York: daylight time from March to November.
ZoneFile TwoSummers() {
    ZoneFile file;
    // In UTC: 2 in the morning by the clock in force until then, which is 07:00 in March and 06:00
    // in November.
    file.changes = {1583650800, 1604210400, 1615705200, 1636264800};
    file.typeAfter = {1, 0, 1, 0};
    file.types = {{-18000, 0, 0}, {-14400, 1, 4}};
    return file;
}

// A change every two days and an hour from 1900 on, 320,000 of them: a file of more than 4 MiB.
ZoneFile ManyChanges() {
    ZoneFile file = TwoSummers();
    file.changes.clear();
    file.typeAfter.clear();
    for (std::int64_t i = 0; i < 320000; ++i) {
        file.changes.push_back(StartOfYear(1900) + i * (2 * 86400 + 3600));
        file.typeAfter.push_back(static_cast<std::uint8_t>(i % 2));
    }
    return file;
}

ZoneFile Edited(const std::function<void(ZoneFile&)>& edit) {
    ZoneFile file = TwoSummers();
    edit(file);
    return file;
}

// Files the C library reads, each of them in its own way, and files it refuses; a file
// refused is read as the POSIX rule its name is (JST-9 is nine hours ahead of UTC).
TEST(TzifData, ReadsEveryFileAsTheCLibraryDoes) {
    // The name is both the file's name and the zone asked for. The five called JST-9 are refused:
    // cut after the 44 bytes of header and 16 of changes, a wrong first word, a type index of 2
    // where only 0 and 1 exist, a daylight mark of 2, and a name index past the 8 bytes of names.
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"TwoSummers", TwoSummers().bytes()},
        {"OnlyThirtyTwoBits", Edited([](ZoneFile& f) { f.version = '\0'; }).bytes()},
        {"WithFooter",
         Edited([](ZoneFile& f) { f.footer = "CET-1CEST,M3.5.0,M10.5.0/3"; }).bytes()},
        {"FooterWithoutChanges", Edited([](ZoneFile& f) {
                                     f.changes.clear();
                                     f.typeAfter.clear();
                                     f.footer = "CET-1CEST,M3.5.0,M10.5.0/3";
                                 }).bytes()},
        {"DaylightTypeFirst", Edited([](ZoneFile& f) {
                                  // Types and indexes are swapped together, so the four changes
                                  // lead to the same offsets as before; what differs is that the
                                  // first type is now a daylight one.
                                  f.types = {{-14400, 1, 4}, {-18000, 0, 0}};
                                  f.typeAfter = {0, 1, 0, 1};
                              }).bytes()},
        {"OnlyDaylight", Edited([](ZoneFile& f) {
                             f.types = {{-14400, 1, 4}, {-10800, 1, 0}};
                         }).bytes()},
        {"FooterFromLongAgo", Edited([](ZoneFile& f) {
                                  // A single change some 18 billion years back, so the times
                                  // compared all come after it.
                                  f.changes = {-(std::int64_t{1} << 59)};
                                  f.typeAfter = {0};
                                  f.footer = "EST5EDT,M3.2.0,M11.1.0";
                              }).bytes()},
        {"FooterAfter2200", Edited([](ZoneFile& f) {
                                // The new change keeps standard time, and the footer only counts
                                // after the last change, so its summers begin in 2300.
                                f.changes.push_back(StartOfYear(2300));
                                f.typeAfter.push_back(0);
                                f.footer = "EST5EDT,M3.2.0,M11.1.0";
                            }).bytes()},
        {"LeapSeconds",
         Edited([](ZoneFile& f) {
             // One, then two in a row, then one taken out.
             f.leaps = {{78796800, 1}, {94694401, 2}, {94694402, 3}, {1500000000, 2}};
         }).bytes()},
        {"ManyChanges", ManyChanges().bytes()},
        {"JST-9", TwoSummers().bytes().substr(0, 60)},  // cut short
        {"JST-9", "TZjf" + TwoSummers().bytes().substr(4)},
        {"JST-9", Edited([](ZoneFile& f) { f.typeAfter[2] = 2; }).bytes()},
        {"JST-9", Edited([](ZoneFile& f) { f.types[1].daylight = 2; }).bytes()},
        {"JST-9", Edited([](ZoneFile& f) { f.types[1].nameIndex = 9; }).bytes()},
    };
    // A change takes 5 bytes in the first block and 9 in the second, so 320,000 of them take
    // 4,480,000, above the 4,194,304 of 4 MiB.
    ASSERT_GT(ManyChanges().bytes().size(), std::size_t{4} << 20);
    for (const auto& file : files) {
        testing::TempFolder folder;
        testing::PutFile(folder / file.name, file.bytes);
        const testing::ScopedEnvironment zoneFolder("TZDIR", folder.path());
        const testing::TimeZoneFor inZone(file.name);
        const std::shared_ptr<const ZoneRules> zone = LoadLocalZone();
        std::vector<std::int64_t> times =
            testing::SecondsAroundCClockChanges(StartOfYear(1970), StartOfYear(2030));
        // Second by second across the leap seconds of the LeapSeconds file, here and in the next
        // loop.
        for (std::int64_t s = 78796795; s < 78796805; ++s) {
            times.push_back(s);
        }
        for (std::int64_t s = 94694395; s < 94694405; ++s) {
            times.push_back(s);
        }
        // The 7 seconds over three days move the time of day a little at each step.
        for (std::int64_t s = StartOfYear(2019); s < StartOfYear(2023); s += 86400 * 3 + 7) {
            times.push_back(s);
        }
        // The start of a year and a day in July, so that both halves of a daylight rule are met,
        // from before the first change to after the one in 2300.
        for (std::int64_t year = 1800; year < 2400; ++year) {
            times.push_back(StartOfYear(year));
            times.push_back(StartOfYear(year) + 200 * 86400);
        }
        EXPECT_EQ(testing::FirstDisagreement(*zone, times), "") << file.name;
    }
}

TEST(TzifData, TakesTheFooterAfterTheLastChangeAndRefusesBrokenFiles) {
    const std::optional<TzifData> read =
        TzifData::Parse(Edited([](ZoneFile& f) { f.footer = "EST5EDT,M3.2.0,M11.1.0"; }).bytes());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->changes, TwoSummers().changes);
    EXPECT_EQ(read->footer, "EST5EDT,M3.2.0,M11.1.0");
    ASSERT_EQ(read->types.size(), 2U);
    EXPECT_EQ(read->types[1].offset, -14400);
    EXPECT_TRUE(read->types[1].daylight);

    const std::string whole = TwoSummers().bytes();
    // An empty footer leaves just two newlines at the end, so each length tried here cuts into a
    // block, not only the footer.
    for (std::size_t length = 0; length < whole.size() - 2; length += 7) {
        EXPECT_FALSE(TzifData::Parse(whole.substr(0, length))) << length;
    }
    // The changes go too, as their indexes would otherwise point at types that are not there, a
    // fault of its own.
    ZoneFile noTypes = TwoSummers();
    noTypes.types.clear();
    noTypes.changes.clear();
    noTypes.typeAfter.clear();
    EXPECT_FALSE(TzifData::Parse(noTypes.bytes()));
}

}  // namespace
}  // namespace qelm
