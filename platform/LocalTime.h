#pragma once

namespace qelm {

/// A moment in local time, as the file system reports a last-write time.
struct LocalTime {
    int year = 1980;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

}  // namespace qelm
