// The layer's own reader of compiled tz files, which Windows builds use for
// want of absl: against the zone the build loads by name (absl's, where there
// is one), and at times only the footer's rule can answer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "time_zone.h"
#include "tzif_zone.h"

namespace ts = korvane::timestamps;

namespace {

std::string databaseFolder() {
    const char* folder = std::getenv("TZDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/usr/share/zoneinfo";
}

// Zones with every kind of rule: daylight time north and south, a half-hour
// change (Lord Howe), negative daylight time (Dublin), a rule past 24:00
// (Santiago), changes of standard time alone (Singapore, Palmer).
const char* const zoneNames[] = {"Europe/Paris",      "America/New_York", "Australia/Lord_Howe",
                                 "Europe/Dublin",     "America/Santiago", "Asia/Singapore",
                                 "Antarctica/Palmer", "Asia/Tehran",      "Pacific/Apia"};

TEST(TzifZone, AgreesWithTheZoneOfTheSameName) {
    if (!ts::TimeZone::hasDatabase()) GTEST_SKIP() << "no tz database in this build";
    for (const char* name : zoneNames) {
        SCOPED_TRACE(name);
        ts::TzifZone mine;
        ts::TimeZone zone;
        ASSERT_TRUE(mine.load(databaseFolder() + "/" + name));
        ASSERT_TRUE(ts::TimeZone::load(name, zone));
        std::uint64_t state = 99;
        for (int i = 0; i < 4000; ++i) { // 1890 to 2270
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            const long long t =
                -2524521600LL + static_cast<long long>((state >> 20) % 12000000000ULL);
            int ours = 0;
            int theirs = 0;
            std::string ourName;
            std::string theirName;
            mine.offsetAt(t, ours, &ourName);
            ASSERT_TRUE(zone.offsetAt(t, theirs, &theirName));
            ASSERT_EQ(ours, theirs) << t;
            ASSERT_EQ(ourName, theirName) << t;
        }
        long long at = -2208988800LL; // 1900
        for (int changes = 0; changes < 1000; ++changes) {
            long long ours = 0;
            long long theirs = 0;
            const bool found = mine.nextChange(at, ours);
            ASSERT_EQ(found, zone.nextChange(at, theirs)) << at;
            if (!found || ours > 7258118400LL) break; // 2200
            ASSERT_EQ(ours, theirs) << at;
            at = ours;
        }
    }
}

TEST(TzifZone, RuleOfTheFooterAnswersPastTheLastChange) {
    ts::TzifZone paris;
    if (!paris.load(databaseFolder() + "/Europe/Paris")) GTEST_SKIP() << "no Europe/Paris here";
    int offset = 0;
    std::string name;
    paris.offsetAt(10413792000LL, offset, &name); // 2300-01-01T00:00:00Z
    EXPECT_EQ(offset, 3600);
    EXPECT_EQ(name, "CET");
    paris.offsetAt(10413792000LL + 86400LL * 181, offset, &name); // 2300-07-01
    EXPECT_EQ(offset, 7200);
    EXPECT_EQ(name, "CEST");
    // The last Sunday of March 2300 is the 25th: 01:00 UTC.
    long long change = 0;
    ASSERT_TRUE(paris.nextChange(10413792000LL, change));
    EXPECT_EQ(change, 10413792000LL + 86400LL * 83 + 3600);
}

TEST(TzifZone, RefusesWhatIsNoZoneFile) {
    ts::TzifZone zone;
    EXPECT_FALSE(zone.load(databaseFolder() + "/no-such-zone"));
    EXPECT_FALSE(zone.load(databaseFolder() + "/zone1970.tab"));
}

} // namespace
