#include "core/glib_executor.hpp"

#include <cstdio>
#include <memory>
#include <utility>

namespace tindra {

namespace {

using Task = std::function<void()>;

void run_pooled(gpointer data, gpointer) {
    std::unique_ptr<Task> task(static_cast<Task*>(data));
    (*task)();
}

gboolean run_once(gpointer data) {
    (*static_cast<Task*>(data))();
    return G_SOURCE_REMOVE;
}

void delete_task(gpointer data) { delete static_cast<Task*>(data); }

}  // namespace

GlibExecutor::GlibExecutor(int max_threads)
    : context_(g_main_context_ref(g_main_context_default())) {
    GError* error = nullptr;
    pool_ = g_thread_pool_new(run_pooled, nullptr, max_threads, FALSE, &error);
    if (pool_ == nullptr) {
        // A shared pool cannot fail to be created; should it ever, work still runs, one thread
        // per task, rather than being lost.
        std::fprintf(stderr, "tindra: no thread pool: %s\n", error ? error->message : "unknown");
        g_clear_error(&error);
    }
}

GlibExecutor::~GlibExecutor() {
    if (pool_ != nullptr) g_thread_pool_free(pool_, FALSE, TRUE);
    g_main_context_unref(context_);
}

void GlibExecutor::background(std::function<void()> fn) {
    auto* task = new Task(std::move(fn));
    if (pool_ != nullptr) {
        GError* error = nullptr;
        if (g_thread_pool_push(pool_, task, &error)) return;
        g_clear_error(&error);
    }
    GThread* thread = g_thread_new(
        "tindra-worker",
        [](gpointer data) -> gpointer {
            run_pooled(data, nullptr);
            return nullptr;
        },
        task);
    g_thread_unref(thread);
}

void GlibExecutor::main(std::function<void()> fn) {
    // g_main_context_invoke would run fn at once when the caller owns the context; a source keeps
    // the promise that fn runs after the current callback.
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, run_once, new Task(std::move(fn)), delete_task);
    g_source_attach(source, context_);
    g_source_unref(source);
}

}  // namespace tindra
