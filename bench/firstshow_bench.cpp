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
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/ApplicationSetup.h"
#include "app/TForm1.h"
#include "bench/BenchDrive.h"
#include "bench/BenchTree.h"
#include "platform/DriveText.h"
#include "platform/LinuxFileSystem.h"
#include "platform/LinuxMemoryStatus.h"
#include "views/windows/TForm2.h"
#include "views/windows/TForm3.h"
#include "views/windows/TForm4.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

using qelm::bench::BenchDrive;

// One wait of the window thread: when the probe was posted and how long it waited.
struct Wait {
    Clock::time_point posted;
    double milliseconds = 0;
};

// Posts a probe event to the window thread from a thread of its own whenever the last one has
// been answered, and records how long each waited for its answer.
class Watchdog : public QObject {
  public:
    Watchdog() {
        thread_ = std::thread([this] {
            while (!stop_) {
                if (!outstanding_.exchange(true)) {
                    posted_ = Clock::now().time_since_epoch().count();
                    QCoreApplication::postEvent(this, new QEvent(ProbeType));
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~Watchdog() override {
        stop_ = true;
        thread_.join();
        QCoreApplication::removePostedEvents(this);
    }

    /// The waits answered since the last call.
    std::vector<Wait> takeWaits() { return std::move(waits_); }

  protected:
    bool event(QEvent* event) override {
        if (event->type() != ProbeType) {
            return QObject::event(event);
        }
        const Clock::time_point posted{Clock::duration(posted_.load())};
        waits_.push_back({posted, MillisecondsBetween(posted, Clock::now())});
        outstanding_ = false;
        return true;
    }

  private:
    static constexpr auto ProbeType = static_cast<QEvent::Type>(QEvent::User + 1);

    std::vector<Wait> waits_;
    std::atomic<bool> outstanding_ = false;
    std::atomic<Clock::rep> posted_ = 0;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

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

bool Exposed(const QWidget* window) {
    return window->windowHandle() != nullptr && window->windowHandle()->isExposed();
}

// One trial in this process: the program's start-up, the main window shown, then the display
// command on `root`, until the result windows have been shown and painted. Prints one line:
// "trial SECONDS SCAN_MS SHOW_MS", the display's time, the longest wait before the tree
// window was shown, and the longest wait that ended with or after it.
int RunTrial(int argc, char** argv, const std::string& root) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    qelm::SetUpApplication(application);
    BenchDrive drives(root);
    qelm::LinuxMemoryStatus memory;
    qelm::LinuxFileSystem files;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    qelm::TForm1 form({drives, memory, files, area.size(), "/opt/qelm/qelm", root,
                       [](qelm::FileChooserDialog&) { return QString(); },
                       qelm::ListingPool::DefaultThreads(), area.topLeft()});
    form.show();
    QElapsedTimer clock;
    clock.start();
    while (!Exposed(&form) && !clock.hasExpired(10000)) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    if (!Exposed(&form)) {
        std::fprintf(stderr, "the main window was never shown\n");
        return 1;
    }
    HandleEventsFor(500);

    ShowMoment shown(*form.form2());
    Watchdog watchdog;
    HandleEventsFor(50);
    watchdog.takeWaits();
    clock.restart();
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
    for (const Wait& wait : watchdog.takeWaits()) {
        const Clock::time_point answered =
            wait.posted + std::chrono::duration_cast<Clock::duration>(
                              std::chrono::duration<double, std::milli>(wait.milliseconds));
        double& longest = answered < shown.moment() ? scanWait : showWait;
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

// Starts `arguments` with DISPLAY set to `display` (or unchanged when empty); its process id.
pid_t Start(const std::vector<std::string>& arguments, const std::string& display) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (!display.empty()) {
            ::setenv("DISPLAY", display.c_str(), 1);
        }
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        std::_Exit(127);
    }
    return child;
}

void Stop(pid_t process) {
    if (process > 0) {
        ::kill(process, SIGTERM);
        ::waitpid(process, nullptr, 0);
    }
}

// Runs one trial in a new process on `display`; false when it failed.
bool RunTrialProcess(const std::string& display, const std::string& root, TrialResult& result) {
    int out[2];
    if (::pipe(out) != 0) {
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::setenv("DISPLAY", display.c_str(), 1);
        ::execl("/proc/self/exe", "qelm-firstshow-bench", "--trial", root.c_str(), nullptr);
        std::_Exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::size_t line = text.rfind("trial ");
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && line != std::string::npos &&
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

    pid_t server = 0;
    pid_t windowManager = 0;
    if (!running) {
        int number = display.empty() ? 90 : std::atoi(display.c_str() + 1);
        // Without --display, the first display number from 90 on that no server holds.
        for (struct stat lock{};
             display.empty() &&
             ::stat(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), &lock) == 0;) {
            ++number;
        }
        display = ":" + std::to_string(number);
        server = Start({"Xvfb", display, "-screen", "0", screen + "x24", "-nolisten", "tcp"}, "");
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        struct stat socketStat {};
        for (int tries = 0; tries < 1000 && ::stat(socket.c_str(), &socketStat) != 0; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        windowManager = Start({"openbox"}, display);
        // The window manager needs a moment to take the screen over.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        std::printf("Xvfb and openbox on %s, screen %s\n", display.c_str(), screen.c_str());
    } else {
        std::printf("on the running display %s\n", display.c_str());
    }

    const auto runTrials = [&](bool cold, int count) {
        std::vector<TrialResult> results;
        for (int i = 0; i < count; ++i) {
            if (cold && !qelm::bench::DropCaches()) {
                break;
            }
            TrialResult result;
            if (RunTrialProcess(display, tree.root(), result)) {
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
    Stop(windowManager);
    Stop(server);
    return 0;
}
