#pragma once
// The host's executor: background work on a GLib thread pool, main-thread work as a source on the
// default main context, so that anything posted from a worker runs inside the host's main loop.

#include <glib.h>

#include <functional>

#include "executor.hpp"

namespace tindra {

class GlibExecutor final : public Executor {
public:
    // max_threads bounds the pool; queued work beyond it waits for a free worker.
    explicit GlibExecutor(int max_threads = 4);
    // Finishes the background work already queued. Main-thread work still pending stays queued
    // on the main context.
    ~GlibExecutor() override;

    GlibExecutor(const GlibExecutor&) = delete;
    GlibExecutor& operator=(const GlibExecutor&) = delete;

    void background(std::function<void()> fn) override;
    // Always deferred, also when called on the main thread: the caller's callback finishes first.
    void main(std::function<void()> fn) override;

private:
    GThreadPool* pool_;
    GMainContext* context_;
};

}  // namespace tindra
