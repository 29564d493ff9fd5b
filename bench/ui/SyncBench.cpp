// Synchronisations of the account's folder with a FreshRSS server that bench/sync.sh prepared,
// into the main window put together as the program does, offscreen. Each pass named on the
// command line is one run of AccountSync on the same data directory, one after the other; each
// prints one line on stdout, tab-separated:
//   pass  wall_s  cpu_s  server_cpu_s  peak_rss_kib  rss_before_kib  requests  subscriptions  items
//   requests_by_address
// (the last also counts the GETs sent twice in a row and the connections that carried no request).
// Wall time goes from Run() to finished(true); CPU time over the same span is this process's (all
// its threads) and the server's (FRESHRSS_PID, PHP's server, which runs every request in itself).
// The peak RSS is the process's high-water mark over the pass (reset before it through
// /proc/self/clear_refs). Requests are the lines the server's log (PHP's built-in server logs every
// request it answered) gained during the pass. After each pass the account's folder must hold the
// expected subscriptions and their cache files the expected items, each with its server id and
// once; the program fails otherwise.
//
//   tamsik_sync_bench DATA_DIRECTORY SERVER_LOG SUBSCRIPTIONS ITEMS PASS...
// with FRESHRSS_URL, FRESHRSS_USER and FRESHRSS_API_PASSWORD as freshrss.sh prints them.
// DATA_DIRECTORY must hold feeds.xml and feeds/; bench/sync.sh runs it.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QNetworkProxy>
#include <QTimer>
#include <sys/resource.h>
#include <unistd.h>

#include "subscriptions/core/FeedDocument.h"
#include "subscriptions/core/SubscriptionCacheFile.h"
#include "subscriptions/ui/AccountFolder.h"
#include "sync/core/ItemId.h"
#include "sync/core/SyncAccount.h"
#include "sync/ui/AccountSync.h"
#include "ui/WholeWindow.h"

namespace {

// A first run of 500 subscriptions takes seconds on loopback; far beyond that something hangs.
constexpr std::chrono::minutes kPassLimit{30};
// PHP's server writes a request's line once it has answered; the last may come just after.
constexpr std::chrono::milliseconds kLogSettle{150};

// A value in kB of /proc/self/status ("VmHWM:", "VmRSS:"), -1 when missing.
long StatusKib(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field)) {
            return std::strtol(line.c_str() + field.size(), nullptr, 10);
        }
    }
    return -1;
}

// User and system time of this process's threads so far.
double OwnCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// User and system time of process `pid` from /proc, -1 when it cannot be read.
double CpuSecondsOf(long pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (pid <= 0 || !std::getline(stat, line) || line.rfind(") ") == std::string::npos) {
        return -1;
    }
    // The fields after the command's name, which may hold spaces: state is the first, utime the 12th.
    std::istringstream fields(line.substr(line.rfind(") ") + 2));
    std::string field;
    double ticks = 0;
    for (int index = 1; index <= 13 && fields >> field; ++index) {
        if (index >= 12) {
            ticks += std::strtod(field.c_str(), nullptr);
        }
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The high-water mark of the resident set starts again from the current size.
bool ResetPeakRss() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

// The requests PHP's built-in server logged after `offset`: "[200]: GET /api/greader.php/...".
struct LoggedRequests {
    int total = 0;
    int notOk = 0;
    // A GET the same as the request just before it: the server closes every connection after
    // one answer, and the client sent the request again.
    int repeatedGets = 0;
    // Connections opened to the server that carried no request.
    int unusedConnections = 0;
    // By address without the API root and the query: "reader/api/0/stream/items/ids".
    std::map<std::string, int> byAddress;
};

std::uintmax_t LogSize(const std::filesystem::path& log) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(log, error);
    return error ? 0 : size;
}

LoggedRequests ReadRequests(const std::filesystem::path& log, std::uintmax_t offset) {
    static const std::regex request(R"(\[(\d{3})\]: (([A-Z]+) (?:/api/greader\.php/)?([^? ]*).*)$)");
    LoggedRequests requests;
    std::ifstream in(log, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    std::string line;
    std::string previous;
    std::smatch match;
    while (std::getline(in, line)) {
        if (line.find("Closed without sending a request") != std::string::npos) {
            ++requests.unusedConnections;
        }
        if (!std::regex_search(line, match, request)) {
            continue;
        }
        ++requests.total;
        if (match[1] != "200") {
            ++requests.notOk;
        }
        if (match[3] == "GET" && match[2] == previous) {
            ++requests.repeatedGets;
        }
        previous = match[2];
        ++requests.byAddress[match[4]];
    }
    return requests;
}

void Wait(std::chrono::milliseconds time) {
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

// The log once it stopped growing.
LoggedRequests SettledRequests(const std::filesystem::path& log, std::uintmax_t offset) {
    std::uintmax_t size = LogSize(log);
    for (int tries = 0; tries < 20; ++tries) {
        Wait(kLogSettle);
        const std::uintmax_t now = LogSize(log);
        if (now == size) {
            break;
        }
        size = now;
    }
    return ReadRequests(log, offset);
}

// What the account's folder holds: subscriptions, and the items of their cache files.
struct FolderContents {
    std::size_t subscriptions = 0;
    std::size_t items = 0;
    std::size_t distinctIds = 0;
    std::size_t withoutId = 0;
    std::size_t unreadableCaches = 0;
};

FolderContents ContentsOf(tamsik::SubscriptionTree& tree, const std::filesystem::path& data) {
    FolderContents contents;
    std::set<tamsik::ItemId> ids;
    for (const tamsik::LocalAccountSubscription& subscription : tamsik::AccountFolder(tree).Subscriptions()) {
        ++contents.subscriptions;
        tamsik::FeedDocument cache;
        if (cache.load(tamsik::CacheFilePath(data, subscription.key)) != tamsik::FeedLoad::Loaded) {
            ++contents.unreadableCaches;
            continue;
        }
        for (int i = 0; i < cache.itemCount(); ++i) {
            ++contents.items;
            if (const std::optional<tamsik::ItemId> id = tamsik::ParseItemId(cache.itemGuid(i))) {
                ids.insert(*id);
            } else {
                ++contents.withoutId;
            }
        }
    }
    contents.distinctIds = ids.size();
    return contents;
}

struct PassOutcome {
    bool succeeded = false;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double serverCpuSeconds = -1;
    long peakKib = -1;
    long before = -1;
    LoggedRequests requests;
};

PassOutcome RunPass(tamsik::AccountSync& sync, const std::filesystem::path& log, long serverPid) {
    PassOutcome outcome;
    outcome.before = StatusKib("VmRSS:");
    if (!ResetPeakRss()) {
        std::fprintf(stderr, "sync_bench: /proc/self/clear_refs refused; the peak counts from the start\n");
    }
    const std::uintmax_t offset = LogSize(log);
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&sync, &tamsik::AccountSync::finished, &loop, [&](bool succeeded) {
        outcome.succeeded = succeeded;
        loop.quit();
    });
    QElapsedTimer clock;
    limit.start(kPassLimit);
    const double cpuBefore = OwnCpuSeconds();
    const double serverCpuBefore = CpuSecondsOf(serverPid);
    clock.start();
    QTimer::singleShot(0, &sync, [&sync] { sync.Run(); });
    loop.exec();
    outcome.wallSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    outcome.cpuSeconds = OwnCpuSeconds() - cpuBefore;
    const double serverCpuAfter = CpuSecondsOf(serverPid);
    if (serverCpuBefore >= 0 && serverCpuAfter >= 0) {
        outcome.serverCpuSeconds = serverCpuAfter - serverCpuBefore;
    }
    outcome.peakKib = StatusKib("VmHWM:");
    QObject::disconnect(&sync, &tamsik::AccountSync::finished, &loop, nullptr);
    outcome.requests = SettledRequests(log, offset);
    return outcome;
}

std::string ByAddress(const LoggedRequests& requests) {
    std::vector<std::pair<int, std::string>> sorted;
    for (const auto& [address, count] : requests.byAddress) {
        sorted.emplace_back(-count, address);
    }
    std::sort(sorted.begin(), sorted.end());
    std::string text;
    for (const auto& [count, address] : sorted) {
        text += (text.empty() ? "" : ", ") + address + " " + std::to_string(-count);
    }
    if (requests.notOk > 0) {
        text += "; " + std::to_string(requests.notOk) + " not 200";
    }
    text += "; " + std::to_string(requests.repeatedGets) + " repeated GETs, " +
            std::to_string(requests.unusedConnections) + " connections without a request";
    return text;
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    if (argc < 6) {
        std::fprintf(stderr,
                     "usage: tamsik_sync_bench DATA_DIRECTORY SERVER_LOG SUBSCRIPTIONS ITEMS PASS...\n");
        return 2;
    }
    const std::filesystem::path data = argv[1];
    const std::filesystem::path log = argv[2];
    const std::size_t subscriptions = std::strtoul(argv[3], nullptr, 10);
    const std::size_t items = std::strtoul(argv[4], nullptr, 10);
    tamsik::SyncAccount account;
    account.apiRoot = Environment("FRESHRSS_URL");
    account.login = Environment("FRESHRSS_USER");
    account.password = Environment("FRESHRSS_API_PASSWORD");
    const long serverPid = std::strtol(Environment("FRESHRSS_PID").c_str(), nullptr, 10);
    if (account.apiRoot.empty() || account.login.empty() || account.password.empty() ||
        !std::filesystem::is_regular_file(data / "feeds.xml") || !std::filesystem::is_regular_file(log)) {
        std::fprintf(stderr, "sync_bench: needs FRESHRSS_URL, FRESHRSS_USER, FRESHRSS_API_PASSWORD, "
                             "DATA_DIRECTORY/feeds.xml and the server's log\n");
        return 2;
    }
    // Loopback only, whatever the environment says of proxies.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);

    tamsik::bench::WholeWindow whole(data);
    tamsik::SubscriptionTree& tree = *whole.panes.subscriptionTree;
    tamsik::AccountSync sync(account, tree, whole.feed, whole.window.statusLine(), data);
    for (int pass = 5; pass < argc; ++pass) {
        const std::string name = argv[pass];
        std::fprintf(stderr, "sync_bench: pass %s...\n", name.c_str());
        const PassOutcome outcome = RunPass(sync, log, serverPid);
        if (!outcome.succeeded) {
            std::fprintf(stderr, "sync_bench: pass %s did not succeed after %.1f s: %s\n", name.c_str(),
                         outcome.wallSeconds, qPrintable(whole.window.statePanel()->text()));
            return 1;
        }
        const FolderContents contents = ContentsOf(tree, data);
        std::printf("%s\t%.3f\t%.3f\t%.3f\t%ld\t%ld\t%d\t%zu\t%zu\t%s\n", name.c_str(), outcome.wallSeconds,
                    outcome.cpuSeconds, outcome.serverCpuSeconds, outcome.peakKib, outcome.before,
                    outcome.requests.total, contents.subscriptions, contents.items,
                    ByAddress(outcome.requests).c_str());
        std::fflush(stdout);
        if (contents.subscriptions != subscriptions || contents.items != items ||
            contents.distinctIds != items || contents.withoutId != 0 || contents.unreadableCaches != 0) {
            std::fprintf(
                stderr,
                "sync_bench: after pass %s the account's folder holds %zu subscriptions (%zu expected) "
                "and %zu items (%zu expected; %zu distinct ids, %zu without one, %zu unreadable "
                "cache files)\n",
                name.c_str(), contents.subscriptions, subscriptions, contents.items, items,
                contents.distinctIds, contents.withoutId, contents.unreadableCaches);
            return 1;
        }
    }
    return 0;
}
