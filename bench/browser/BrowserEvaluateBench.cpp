// One script evaluated in one page, on a virtual display: through
// QVBrowserEvaluateJavaScript (a process message to the kit's thread, the
// evaluation, the result message back, the host's wait woken), and through
// webkit_web_view_evaluate_javascript on the same view, started on the
// kit's thread by a posted task.
#include "BrowserTestDisplay.h"
#include "QVBrowser.h"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unistd.h>

namespace {

const char* kScript = "document.getElementById('n').textContent.length * 6";

std::mutex g_mutex;
std::condition_variable g_wake;
bool g_woken = false;

bool Wait()
{
    QVBrowserRunloopCallback callback;
    void* context;
    QVBrowserLibraryGetRunloopCallback(&callback, &context);
    callback(context);
    std::unique_lock lock(g_mutex);
    g_wake.wait_for(lock, std::chrono::milliseconds(10), [] { return g_woken; });
    g_woken = false;
    return true;
}

void BreakWait()
{
    {
        std::lock_guard lock(g_mutex);
        g_woken = true;
    }
    g_wake.notify_all();
}

QVBrowserRef g_browser = nullptr;

bool Start()
{
    std::string failure;
    if (!QVBrowserTestStartDisplay(failure)) {
        std::fprintf(stderr, "browser bench: %s\n", failure.c_str());
        return false;
    }
    QVBrowserLibraryInitialize();
    QVBrowserLibrarySetWaitFunction(Wait);
    QVBrowserLibrarySetBreakWaitFunction(BreakWait);
    QVBrowserFactoryRef factory;
    static int parent;
    if (!QVBrowserFactoryGet(nullptr, &factory)
        || !QVBrowserFactoryCreateBrowser(factory, nullptr, &parent, &g_browser)) {
        std::fprintf(stderr, "browser bench: no browser\n");
        return false;
    }
    QVBrowserSetStringProperty(g_browser, kQVBrowserPropertyHtmlText,
        "<html><body><p id=n>seven</p></body></html>");
    for (int tries = 0; tries < 2000; ++tries) {
        char* result = nullptr;
        if (QVBrowserEvaluateJavaScript(g_browser, kScript, &result)) {
            bool ready = std::string(result) == "30";
            QVBrowserStringFree(result);
            if (ready)
                return true;
        }
        usleep(10000);
    }
    std::fprintf(stderr, "browser bench: the page never loaded\n");
    return false;
}

void BM_QVBrowserEvaluateJavaScript(benchmark::State& state)
{
    for (auto _ : state) {
        char* result = nullptr;
        if (!QVBrowserEvaluateJavaScript(g_browser, kScript, &result)) {
            state.SkipWithError("the evaluation failed");
            return;
        }
        benchmark::DoNotOptimize(result);
        QVBrowserStringFree(result);
    }
}
BENCHMARK(BM_QVBrowserEvaluateJavaScript)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);

// An evaluation started on the kit's thread by a posted task, the bench
// thread woken by its answer: the same hops as the library's, without the
// process messages, lists and the host's wait.
struct Chain {
    Chain(WebKitWebView* v, int64_t count) : view(v), left(count) { }
    WebKitWebView* view;
    int64_t left;
    std::mutex mutex;
    std::condition_variable done;
    bool finished { false };
    bool failed { false };
};

void Next(Chain* chain);
gboolean StartChain(gpointer data);

void Answered(GObject* object, GAsyncResult* result, gpointer data)
{
    auto* chain = static_cast<Chain*>(data);
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(object), result, &error);
    if (value == nullptr) {
        g_error_free(error);
        chain->failed = true;
        chain->left = 0;
    } else {
        // The same conversion the library's answer needs: the number as text.
        char* text = jsc_value_to_string(value);
        benchmark::DoNotOptimize(text);
        g_free(text);
        g_object_unref(value);
    }
    // The next evaluation starts from the loop, as a posted one does: one
    // sent from inside the reply waits for the loop's next wake-up.
    g_idle_add_full(G_PRIORITY_DEFAULT, StartChain, chain, nullptr);
}

void Next(Chain* chain)
{
    if (chain->left-- <= 0) {
        std::lock_guard lock(chain->mutex);
        chain->finished = true;
        chain->done.notify_all();
        return;
    }
    webkit_web_view_evaluate_javascript(
        chain->view, kScript, -1, nullptr, nullptr, nullptr, Answered, chain);
}

gboolean StartChain(gpointer data)
{
    Next(static_cast<Chain*>(data));
    return G_SOURCE_REMOVE;
}

void BM_WebKitEvaluateJavaScript(benchmark::State& state)
{
    auto* window = static_cast<GtkWidget*>(QVBrowserGetNativeLayer(g_browser));
    if (window == nullptr) {
        state.SkipWithError("no view");
        return;
    }
    auto* view = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window)));
    for (auto _ : state) {
        Chain chain(view, 1);
        auto start = std::chrono::steady_clock::now();
        g_idle_add_full(G_PRIORITY_DEFAULT, StartChain, &chain, nullptr);
        std::unique_lock lock(chain.mutex);
        chain.done.wait(lock, [&] { return chain.finished; });
        auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (chain.failed) {
            state.SkipWithError("the evaluation failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_WebKitEvaluateJavaScript)->Unit(benchmark::kMicrosecond)->UseManualTime()->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (!Start())
        _exit(1);
    benchmark::RunSpecifiedBenchmarks();
    std::fflush(stdout);
    // The kit's thread holds the display to the end.
    _exit(0);
}
