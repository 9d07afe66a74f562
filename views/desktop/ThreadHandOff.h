#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace qelm {

/// Hands work from any thread to the thread this object lives on. What is handed over passes
/// under a lock of its own and that thread is only told that some has come, so that nothing
/// else crosses threads (and the thread checker sees the hand-off). Work that comes once the
/// object is gone is dropped, so it may use whatever lives as long as the object.
class ThreadHandOff : public QObject {
    Q_OBJECT

    struct Gate;

  public:
    explicit ThreadHandOff(QObject* parent = nullptr);

    /// Drops the work handed over and not yet done.
    ~ThreadHandOff() override;

    /// Hands work over to the object's thread; any thread may keep one and use it, also after
    /// the object has gone.
    class Poster {
      public:
        /// Runs `work` on the object's thread when it next handles its events, unless the
        /// object is gone by then. Work reports its own failures: one it lets out is dropped
        /// rather than ending the program. When memory runs out, raises std::bad_alloc and
        /// leaves `work` as it was, so that it can be posted again.
        void post(std::function<void()>&& work) const;

        /// As post, but tries again a little later for as long as memory runs out: for a thread
        /// whose result nothing else brings to the object's thread. Returns once `work` is
        /// handed over or the object is gone.
        void postSurely(std::function<void()>&& work) const;

      private:
        friend class ThreadHandOff;
        explicit Poster(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}
        std::shared_ptr<Gate> gate_;
    };

    Poster poster() const { return Poster(gate_); }

    /// How long postSurely waits before it tries again.
    static constexpr std::chrono::milliseconds PostRetry{100};

  private:
    struct Gate {
        explicit Gate(ThreadHandOff* o) : owner(o) {}

        std::mutex mutex;
        ThreadHandOff* owner;
        std::vector<std::function<void()>> work;
        bool told = false;  // a call to deliver the work is on its way
    };

    /// Does the work that has come.
    Q_INVOKABLE void deliver();

    std::shared_ptr<Gate> gate_;
};

}  // namespace qelm
