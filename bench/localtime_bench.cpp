// Local time benchmark: 500,000 conversions of file times spread over 1980 to 2107, the zone
// table a scan uses against the C library's localtime_r, on one thread and on 15 threads (each
// thread its own 500,000), in UTC and in Asia/Tokyo.

#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "bench/BenchTree.h"
#include "platform/CivilTime.h"
#include "platform/LocalZone.h"
#include "platform/ZoneRules.h"

namespace {

constexpr std::size_t Conversions = 500'000;
constexpr unsigned ManyThreads = 15;

// Modification times as a home folder holds them: any second from 1980 to 2107.
std::vector<std::int64_t> FileTimes(unsigned seed) {
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<std::int64_t> second(qelm::StartOfYear(1980),
                                                       qelm::StartOfYear(2108) - 1);
    std::vector<std::int64_t> times(Conversions);
    for (std::int64_t& t : times) {
        t = second(random);
    }
    return times;
}

// What a conversion gives, summed so that no conversion can be left out.
std::uint64_t OursOver(const qelm::ZoneRules& zone, const std::vector<std::int64_t>& times) {
    std::uint64_t sum = 0;
    for (const std::int64_t t : times) {
        const qelm::LocalTime local = zone.localTimeOf(t);
        sum += static_cast<std::uint64_t>(local.year + local.month + local.day + local.hour +
                                          local.minute + local.second);
    }
    return sum;
}

std::uint64_t CLibraryOver(const std::vector<std::int64_t>& times) {
    std::uint64_t sum = 0;
    for (const std::int64_t t : times) {
        const auto seconds = static_cast<time_t>(t);
        struct tm local {};
        localtime_r(&seconds, &local);
        sum += static_cast<std::uint64_t>(local.tm_year + 1900 + local.tm_mon + 1 + local.tm_mday +
                                          local.tm_hour + local.tm_min + local.tm_sec);
    }
    return sum;
}

/// The seconds that `threads` threads take to convert their own times each with `convert`;
/// `agree` turns false when a thread's sum differs from `expected`.
template <typename Convert>
double TimeOn(unsigned threads, const std::vector<std::vector<std::int64_t>>& times,
              const std::vector<std::uint64_t>& expected, bool& agree, Convert convert) {
    std::vector<std::uint64_t> sums(threads);
    std::vector<std::thread> running;
    const double start = qelm::bench::Now();
    for (unsigned i = 0; i < threads; ++i) {
        running.emplace_back([&, i] { sums[i] = convert(times[i]); });
    }
    for (std::thread& thread : running) {
        thread.join();
    }
    const double seconds = qelm::bench::Now() - start;
    for (unsigned i = 0; i < threads; ++i) {
        agree = agree && sums[i] == expected[i];
    }
    return seconds;
}

void BenchZone(const char* zoneName) {
    ::setenv("TZ", zoneName, 1);
    ::tzset();
    const double loadStart = qelm::bench::Now();
    const std::shared_ptr<const qelm::ZoneRules> zone = qelm::LoadLocalZone();
    const double loadSeconds = qelm::bench::Now() - loadStart;

    std::vector<std::vector<std::int64_t>> times;
    std::vector<std::uint64_t> expected;
    for (unsigned i = 0; i < ManyThreads; ++i) {
        times.push_back(FileTimes(1234 + i));
        expected.push_back(CLibraryOver(times.back()));
    }
    std::printf("%s (zone read in %.3f ms):\n", zoneName, loadSeconds * 1e3);
    for (const unsigned threads : {1U, ManyThreads}) {
        bool agree = true;
        const double c = TimeOn(threads, times, expected, agree, CLibraryOver);
        const double ours = TimeOn(threads, times, expected, agree,
                                   [&](const auto& mine) { return OursOver(*zone, mine); });
        std::printf(
            "  %2u thread%s x %zu: localtime_r %8.1f ms, ours %7.1f ms (%5.1f ns a conversion on "
            "each thread), "
            "%.1f times faster%s\n",
            threads, threads == 1 ? " " : "s", Conversions, c * 1e3, ours * 1e3,
            ours * 1e9 / Conversions, c / ours, agree ? "" : "  RESULTS DIFFER");
    }
}

}  // namespace

int main() {
    std::printf("local time of %zu file times from 1980 to 2107 per thread, %u processors\n",
                Conversions, std::thread::hardware_concurrency());
    for (const char* zone : {"UTC", "Asia/Tokyo"}) {
        BenchZone(zone);
    }
    return 0;
}
