#pragma once
// Where work runs. The host's main loop owns the window and answers the page; anything that waits on
// the disk runs in the background and posts its answer back. Tests use an inline executor.

#include <functional>

namespace tindra {

class Executor {
public:
    virtual ~Executor() = default;
    // Runs fn on a background worker.
    virtual void background(std::function<void()> fn) = 0;
    // Runs fn on the main thread, after the current callback returns.
    virtual void main(std::function<void()> fn) = 0;
};

// Runs everything at once on the calling thread.
class InlineExecutor final : public Executor {
public:
    void background(std::function<void()> fn) override { fn(); }
    void main(std::function<void()> fn) override { fn(); }
};

}  // namespace tindra
