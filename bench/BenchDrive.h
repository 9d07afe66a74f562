#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/DriveText.h"
#include "platform/Drives.h"

namespace qelm::bench {

/// The benchmark tree as drive c:, the only drive, of 100 GiB with 60 GiB in use.
class BenchDrive : public Drives {
  public:
    explicit BenchDrive(const std::string& root) : drive_{'c', DriveItemText('c', root), root} {}
    std::vector<Drive> list() override { return {drive_}; }
    DriveSpaceQuery spaceQuery(const Drive&) override {
        return [] {
            return std::optional<DriveSpace>(
                {std::int64_t{100} << 30, std::int64_t{60} << 30, std::int64_t{40} << 30});
        };
    }

  private:
    Drive drive_;
};

}  // namespace qelm::bench
