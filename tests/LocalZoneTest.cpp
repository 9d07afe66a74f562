/*
 * Compares the zones that LoadLocalZone and LoadZone give with what the C library does under the
 * same TZ and TZDIR, or with a known offset at time 0. The environment belongs to the whole
 * process, so its changes are held by local objects, and a zone must be loaded while the object
 * for its case is alive. The last test replaces the file reader, so that it can check which paths
 * are asked for, and in which order.
 */
#include "platform/LocalZone.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "CLibraryClock.h"
#include "GeneratedLocales.h"
#include "TempFolder.h"
#include "TimeZoneFor.h"

namespace qelm {
namespace {

/// Leaves TZ unset for the life of this object, for the C library too.
class NoZoneVariable {
  public:
    NoZoneVariable() {
        // The text is copied before unsetenv, because a pointer from getenv need not stay valid
        // once the environment changes.
        if (const char* zone = std::getenv("TZ")) {
            saved_ = zone;
        }
        ::unsetenv("TZ");
        ::tzset();
    }
    // tzset runs even when there is nothing to put back, since the C library keeps the zone it
    // last worked out.
    ~NoZoneVariable() {
        if (saved_) {
            ::setenv("TZ", saved_->c_str(), 1);
        }
        ::tzset();
    }
    NoZoneVariable(const NoZoneVariable&) = delete;
    NoZoneVariable& operator=(const NoZoneVariable&) = delete;

  private:
    // Tells an unset TZ from an empty one: the first stays unset at the end, the second is set
    // again to the empty text.
    std::optional<std::string> saved_;
};

std::string Disagreement() {
    return testing::FirstDisagreement(*LoadLocalZone(), testing::TimesWorthComparing());
}

TEST(LocalZone, FindsTheZoneWhereTheCLibraryFindsIt) {
    const char* const values[] = {
        "",  // UTC
        ":",
        "Asia/Tokyo",
        ":Asia/Tokyo",
        "/usr/share/zoneinfo/Europe/Berlin",
        ":/usr/share/zoneinfo/Europe/Berlin",
        "EST5EDT",  // a zone file of that name
        ":EST5EDT,M3.2.0,M11.1.0",
        "Nowhere/Unknown",
        "../zoneinfo/Asia/Tokyo",
    };
    for (const char* value : values) {
        const testing::TimeZoneFor inZone(value);
        EXPECT_EQ(Disagreement(), "") << "TZ=" << value;
    }
    // Declared after the loop, when the objects that set TZ for the single values are gone.
    const NoZoneVariable unset;  // the zone of /etc/localtime
    EXPECT_EQ(Disagreement(), "") << "TZ unset";
}

TEST(LocalZone, TakesZoneFilesAndTheRulesOfNamedDaylightTimeFromTheZoneFolder) {
    testing::TempFolder folder;
    // The planted file has Tokyo's contents under a name that is no rule, so the 32400 seconds
    // expected at time 0 have to come from this folder.
    testing::PutFile(folder / "Planted", testing::FileBytes("/usr/share/zoneinfo/Asia/Tokyo"));
    const testing::ScopedEnvironment zoneFolder("TZDIR", folder.path());
    {
        const testing::TimeZoneFor inZone("Planted");
        EXPECT_EQ(LoadLocalZone()->offsetAt(0), 9 * 3600);
        EXPECT_EQ(Disagreement(), "") << "a planted zone";
    }
    {
        // Without "posixrules" in the folder: the United States' changes.
        const testing::TimeZoneFor inZone("ABC-2DEF");
        EXPECT_EQ(Disagreement(), "") << "no posixrules";
    }
    // With one, its changes at the zone's own offsets, as the C library moves them.
    for (const char* rules : {"Europe/Berlin", "America/New_York", "Australia/Sydney"}) {
        // Replaces the rules of the round before; the four values below are then compared under
        // the new ones.
        testing::PutFile(folder / "posixrules",
                         testing::FileBytes(std::string("/usr/share/zoneinfo/") + rules));
        for (const char* value : {"ABC-2DEF", "ABC5DEF", "ABC5DEF3", "XYZ-10XYY,"}) {
            const testing::TimeZoneFor inZone(value);
            EXPECT_EQ(Disagreement(), "") << value << " with the changes of " << rules;
        }
    }
}

TEST(LocalZone, ReadsNoZoneFromAFifoOrFolderPlantedInItsPlace) {
    testing::TempFolder folder;
    // Both names are also valid rules, whose sign counts westwards: "JST-9" is nine hours east,
    // 32400 seconds, and "EST5" five hours west, -18000.
    ASSERT_EQ(::mkfifo((folder / "JST-9").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir((folder / "EST5").c_str(), 0700), 0);
    // The C library would wait for a writer on the FIFO; the name is read as a rule instead.
    EXPECT_EQ(LoadZone("JST-9", folder.path().c_str()).offsetAt(0), 9 * 3600);
    EXPECT_EQ(LoadZone("EST5", folder.path().c_str()).offsetAt(0), -5 * 3600);
    EXPECT_FALSE(ReadZoneFile(folder / "JST-9"));
    EXPECT_FALSE(ReadZoneFile(folder / "missing"));
}

TEST(LocalZone, ReadsTheZoneThroughTheReaderItIsGiven) {
    std::vector<std::string> asked;
    // Answers as if no file could be read, so each load has to go on to its fallback.
    const ZoneFileReader reader = [&](const std::string& path) -> std::optional<std::string> {
        asked.push_back(path);
        return std::nullopt;
    };
    EXPECT_EQ(LoadZone(nullptr, nullptr, reader).offsetAt(0), 0);
    EXPECT_EQ(LoadZone(":Asia/Tokyo", "/zones", reader).offsetAt(0), 0);
    // An empty folder counts as none given. DEF names a daylight time without dates, so
    // "posixrules" is asked for after the file named like the value; time 0 falls in January, in
    // standard time, hence -5 hours.
    EXPECT_EQ(LoadZone("ABC5DEF", "", reader).offsetAt(0), -5 * 3600);
    EXPECT_EQ(asked, (std::vector<std::string>{"/etc/localtime", "/zones/Asia/Tokyo",
                                               "/usr/share/zoneinfo/ABC5DEF",
                                               "/usr/share/zoneinfo/posixrules"}));
}

}  // namespace
}  // namespace qelm
