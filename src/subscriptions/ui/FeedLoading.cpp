#include "subscriptions/ui/FeedLoading.h"

#include <deque>
#include <memory>
#include <thread>
#include <utility>

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <libxml/parser.h>

#include "subscriptions/core/FeedDocument.h"

namespace tamsik {
namespace {

struct PutOff {
    QPointer<QObject> context;
    std::function<void()> work;
};

int g_waitingLoads = 0;

std::deque<PutOff>& PutOffWork() {
    static std::deque<PutOff> work;
    return work;
}

// Each piece may itself load, and so wait: the next one starts only when that wait is over.
void RunPutOffWork() {
    std::deque<PutOff>& waiting = PutOffWork();
    while (g_waitingLoads == 0 && !waiting.empty()) {
        PutOff next = std::move(waiting.front());
        waiting.pop_front();
        if (next.context != nullptr) {
            next.work();
        }
    }
}

} // namespace

FeedLoad LoadFeedDocument(FeedDocument& document, const std::filesystem::path& path) {
    // libxml2 sets up its globals on the first parse; that must not happen on two threads at once.
    xmlInitParser();
    auto loaded = std::make_shared<FeedDocument>();
    auto status = std::make_shared<FeedLoad>(FeedLoad::FileNotFound);
    QEventLoop wait;
    ++g_waitingLoads;
    std::thread parse([loaded, status, path, &wait] {
        *status = loaded->load(path);
        QMetaObject::invokeMethod(&wait, &QEventLoop::quit, Qt::QueuedConnection);
    });
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    parse.join();
    --g_waitingLoads;
    if (*status == FeedLoad::Loaded) {
        document.swap(*loaded);
    }
    if (g_waitingLoads == 0 && !PutOffWork().empty()) {
        // After the caller has used what it loaded.
        QMetaObject::invokeMethod(QCoreApplication::instance(), &RunPutOffWork, Qt::QueuedConnection);
    }
    return *status;
}

bool FeedLoadsWaiting() {
    return g_waitingLoads > 0;
}

void WhenNoFeedLoads(QObject* context, std::function<void()> work) {
    if (g_waitingLoads == 0) {
        work();
        return;
    }
    PutOffWork().push_back({context, std::move(work)});
}

} // namespace tamsik
