#pragma once

// The separators of the texts pinned for a test, whatever the machine's locale.

#include <utility>

#include "engine/TextFormat.h"

namespace qelm::testing {

/// Pins the separators for its life and puts the earlier ones back afterwards.
class LocaleGuard {
  public:
    /// Pins `locale` until the guard goes.
    explicit LocaleGuard(TextLocale locale) : saved_(CurrentTextLocale()) {
        SetTextLocale(std::move(locale));
    }
    ~LocaleGuard() { SetTextLocale(saved_); }
    LocaleGuard(const LocaleGuard&) = delete;
    LocaleGuard& operator=(const LocaleGuard&) = delete;

  private:
    TextLocale saved_;
};

}  // namespace qelm::testing
