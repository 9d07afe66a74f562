// First-show benchmark: the moment the three result windows first appear after a scan, under a
// real X server with a window manager. The benchmark starts Xvfb and openbox on a display of
// its own (the first free one from :90 on, or the one --display names) or uses a running one
// that has a window manager (--running-display), builds
// the benchmark tree, and then runs each trial in a new process of the program's own start-up,
// so that every trial creates its windows' native windows, fonts and first paints anew. In the
// trial a watchdog thread posts an event to the window thread whenever the last one has been
// answered, at most every millisecond, and times each answer: the longest wait is the longest
// time the window thread did not answer. Trials run with a warm cache and, where this process
// may drop the system's caches (as root), a cold one.
//
//   qelm-firstshow-bench [--display :N | --running-display :N] [--trials N] [--screen WxH]

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/ApplicationSetup.h"
#include "app/TForm1.h"
#include "bench/BenchDisplay.h"
#include "bench/BenchMainWindow.h"
#include "bench/BenchTree.h"
#include "bench/ChildProcess.h"
#include "bench/Watchdog.h"
#include "platform/DriveText.h"
#include "platform/LinuxFileSystem.h"
#include "platform/LinuxMemoryStatus.h"
#include "views/windows/TForm2.h"
#include "views/windows/TForm3.h"
#include "views/windows/TForm4.h"

namespace {

using qelm::bench::Exposed;
using qelm::bench::Watchdog;
using Clock = Watchdog::Clock;

// Records the moment the tree window is first shown.
class ShowMoment : public QObject {
  public:
    explicit ShowMoment(QWidget& window) { window.installEventFilter(this); }
    bool seen() const { return seen_; }
    Clock::time_point moment() const { return moment_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && !seen_) {
            seen_ = true;
            moment_ = Clock::now();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    bool seen_ = false;
    Clock::time_point moment_;
};

void HandleEventsFor(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (!clock.hasExpired(milliseconds)) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
}

// One trial in this process: the program's start-up, the main window shown, then the display
// command on `root`, until the result windows have been shown and painted. Prints one line:
// "trial SECONDS SCAN_MS SHOW_MS", the display's time, the longest wait before the tree
// window was shown, and the longest wait that ended with or after it.
int RunTrial(int argc, char** argv, const std::string& root) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    qelm::SetUpApplication(application);
    qelm::bench::BenchMainWindow window(root);
    if (!window.show(false)) {
        return 1;
    }
    qelm::TForm1& form = window.form();
    HandleEventsFor(500);

    ShowMoment shown(*form.form2());
    Watchdog watchdog;
    HandleEventsFor(50);
    watchdog.takeWaits();
    QElapsedTimer clock;
    clock.start();
    form.findChild<QPushButton*>(QStringLiteral("BtnStart"))->click();
    const std::initializer_list<const QWidget*> results = {form.form2(), form.form3(),
                                                           form.form4()};
    const auto allShown = [&results] {
        return std::all_of(results.begin(), results.end(), Exposed);
    };
    while ((form.commands().Running() || !allShown()) && !clock.hasExpired(300000)) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    if (!shown.seen() || !allShown()) {
        std::fprintf(stderr, "the result windows were never shown\n");
        return 1;
    }
    // The first paints follow the windows' exposure.
    HandleEventsFor(500);
    double scanWait = 0;
    double showWait = 0;
    for (const Watchdog::Wait& wait : watchdog.takeWaits()) {
        double& longest = wait.answered() < shown.moment() ? scanWait : showWait;
        longest = std::max(longest, wait.milliseconds);
    }
    std::printf("trial %.3f %.1f %.1f\n", seconds, scanWait, showWait);
    return 0;
}

struct TrialResult {
    double seconds = 0;
    double scanWait = 0;
    double showWait = 0;
};

// Runs one trial in a new process on `display`; false when it failed.
bool RunTrialProcess(const std::string& display, const std::string& root, TrialResult& result) {
    qelm::bench::ChildProcess trial({"/proc/self/exe", "--trial", root}, display, true);
    std::string text;
    const bool ended = trial.finish(&text);
    const std::size_t line = text.rfind("trial ");
    return ended && line != std::string::npos &&
           std::sscanf(text.c_str() + line, "trial %lf %lf %lf", &result.seconds, &result.scanWait,
                       &result.showWait) == 3;
}

void PrintTrials(const char* cache, const std::vector<TrialResult>& trials) {
    std::vector<double> shows;
    for (std::size_t i = 0; i < trials.size(); ++i) {
        const TrialResult& trial = trials[i];
        std::printf(
            "  %s cache, trial %zu: display %.3f s; longest time without answering: %.1f ms at "
            "the result windows' first show, %.1f ms before it (during the scan)\n",
            cache, i + 1, trial.seconds, trial.showWait, trial.scanWait);
        shows.push_back(trial.showWait);
    }
    if (!shows.empty()) {
        std::sort(shows.begin(), shows.end());
        std::printf(
            "%s cache: first show %.1f ms at best, %.1f ms median, %.1f ms at worst "
            "(target at most 50)\n",
            cache, shows.front(), shows[shows.size() / 2], shows.back());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--trial") {
        return RunTrial(1, argv, argv[2]);
    }
    std::string display;
    bool running = false;
    int trials = 5;
    std::string screen = "1920x1080";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view option = argv[i];
        if (option == "--display" || option == "--running-display") {
            display = argv[i + 1];
            running = option == "--running-display";
        } else if (option == "--trials") {
            trials = std::max(1, std::atoi(argv[i + 1]));
        } else if (option == "--screen") {
            screen = argv[i + 1];
        }
    }

    std::printf("building the benchmark tree...\n");
    const qelm::bench::BenchTree tree;
    std::printf("tree: %zu folders, %zu files; %u hardware threads\n", tree.folders(), tree.files(),
                std::thread::hardware_concurrency());

    const qelm::bench::BenchDisplay shownOn(display, running, screen);
    const auto runTrials = [&](bool cold, int count) {
        std::vector<TrialResult> results;
        for (int i = 0; i < count; ++i) {
            if (cold && !qelm::bench::DropCaches()) {
                break;
            }
            TrialResult result;
            if (RunTrialProcess(shownOn.name(), tree.root(), result)) {
                results.push_back(result);
            } else {
                std::printf("  trial %d failed\n", i + 1);
            }
        }
        return results;
    };
    // One trial first, so that the warm trials find the tree and the program in the cache.
    runTrials(false, 1);
    PrintTrials("warm", runTrials(false, trials));
    const std::vector<TrialResult> cold = runTrials(true, std::max(1, trials / 2));
    if (cold.empty()) {
        std::printf("cold cache: not measured, the system's caches cannot be dropped\n");
    } else {
        PrintTrials("cold", cold);
    }
    return 0;
}
