#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <malloc.h>

#include "subscriptions/core/FeedDocument.h"
#include "support/core/WholeFile.h"

// Loading and saving feed documents against libxml2 alone on the same bytes: the feed document
// should cost at most twice a bare parse or save, keep its accessors at constant time and hold
// at most six times the file's size in memory. A set of small feeds of every format, some of
// them ill-formed, shows the cost of a feed as an update of many subscriptions meets it.

namespace {

using tamsik::FeedDocument;

// An item with a four-digit number takes 1,059 bytes, so 5,000 items come to about 5.3 MB. The
// number goes into the title, link, guid and author, which makes each item's guid unique.
std::string RssFeed(int items) {
    std::string feed = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\" "
                       "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n<channel>\n<title>Bench</title>\n"
                       "<link>http://bench.example/</link>\n<description>Five megabytes</description>\n";
    const std::string paragraph(760, 'x');
    for (int i = 0; i < items; ++i) {
        const std::string n = std::to_string(i);
        // The paragraph's tags are escaped so that they stay text of the description; unescaped,
        // they would become child elements and change the shape of the tree.
        feed += "<item>\n<title>Item number " + n + "</title>\n<link>http://bench.example/items/" + n +
                "</link>\n<guid>http://bench.example/items/" + n +
                "</guid>\n<pubDate>Sat, 07 Sep 2002 10:00:00 "
                "+0200</pubDate>\n<dc:creator>Author " +
                n +
                "</dc:creator>\n<category>Bench</category>\n"
                "<description>&lt;p&gt;" +
                paragraph + "&lt;/p&gt;</description>\n</item>\n";
    }
    return feed + "</channel>\n</rss>\n";
}

// An entry with a four-digit number takes 917 bytes, so 1,100 entries come to about 1 MB.
std::string AtomFeed(int entries) {
    std::string feed =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\">\n"
        "<title>Bench</title>\n<link href=\"http://bench.example/\"/>\n<id>urn:bench</id>\n"
        "<updated>2024-05-01T00:00:00Z</updated>\n";
    const std::string paragraph(600, 'y');
    for (int i = 0; i < entries; ++i) {
        const std::string n = std::to_string(i);
        feed += "<entry>\n<title>Entry " + n + "</title>\n<link href=\"http://bench.example/e/" + n +
                "\"/>\n<id>urn:bench:" + n +
                "</id>\n<published>2024-05-01T10:00:00+02:00</published>\n"
                "<updated>2024-05-01T10:00:00+02:00</updated>\n<author><name>A " +
                n +
                "</name></author>\n"
                "<category term=\"bench\"/>\n<content type=\"html\">&lt;p&gt;" +
                paragraph + "&lt;/p&gt;</content>\n</entry>\n";
    }
    return feed + "</feed>\n";
}

// One file per feed shape, written once for the whole run.
const std::filesystem::path& FeedFile(bool atomFeed) {
    // The first call writes both files, whichever shape it asks for. The paths below are built
    // from this one, so it must be initialised first; being static, they stay valid behind the
    // returned references.
    static const std::filesystem::path directory = [] {
        std::filesystem::path path = std::filesystem::temp_directory_path() / "tamsik-bench-feeds";
        std::filesystem::create_directories(path);
        // Not checked here: the benchmarks that save stop on a feed that does not load.
        (void)tamsik::WriteWholeFile(path / "rss-5mb.xml", RssFeed(5000));
        (void)tamsik::WriteWholeFile(path / "atom-1mb.xml", AtomFeed(1100));
        return path;
    }();
    static const std::filesystem::path rss = directory / "rss-5mb.xml";
    static const std::filesystem::path atom = directory / "atom-1mb.xml";
    return atomFeed ? atom : rss;
}

void SetFileCounters(benchmark::State& state, const std::filesystem::path& file) {
    // Call this after the timed loop, when the iteration count is final: 20 passes over a 5 MB
    // file count as 100 MB, from which the library derives the bytes per second.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(file)));
}

void BM_BareLibxml2Parse(benchmark::State& state) {
    const std::filesystem::path& file = FeedFile(state.range(0) != 0);
    for (auto _ : state) {
        // The file is read inside the timed loop because FeedDocument::load starts from a path
        // too; reading it once beforehand would favour the bare parse.
        const std::string bytes = *tamsik::ReadWholeFile(file);
        xmlDoc* doc =
            xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, XML_PARSE_NONET);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
    SetFileCounters(state, file);
}
BENCHMARK(BM_BareLibxml2Parse)->ArgName("atom")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FeedDocumentLoad(benchmark::State& state) {
    const std::filesystem::path& file = FeedFile(state.range(0) != 0);
    for (auto _ : state) {
        // A new document each pass, destroyed at the end of the loop body, so that freeing the
        // tree is timed here as xmlFreeDoc is in the bare parse.
        FeedDocument feed;
        benchmark::DoNotOptimize(feed.load(file));
    }
    SetFileCounters(state, file);
}
BENCHMARK(BM_FeedDocumentLoad)->ArgName("atom")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

constexpr int kSmallFeeds = 300;

// The channel or feed head and one item or entry of a format, for the small feeds.
struct SmallFeedShape {
    const char* head;
    const char* item; // "%" stands for the item's number
    const char* tail;
};

constexpr SmallFeedShape kSmallFeedShapes[] = {
    {"<?xml version=\"1.0\"?>\n<rss "
     "version=\"0.91\"><channel><title>Small</title><link>http://s.example/</link>"
     "<description>d</description><language>en</language>\n",
     "<item><title>Item %</title><link>http://s.example/%</link><description>Caf&eacute; "
     "&lt;b&gt;%&lt;/b&gt; "
     "PARAGRAPH</description></item>\n",
     "</channel></rss>\n"},
    {"<?xml version=\"1.0\"?>\n<rss "
     "version=\"0.92\"><channel><title>Small</title><link>http://s.example/</link>"
     "<description>d</description>\n",
     "<item><title>Item %</title><description>&lt;p&gt;PARAGRAPH&lt;/p&gt;</description>"
     "<enclosure url=\"http://s.example/%.mp3\" length=\"1000\" type=\"audio/mpeg\"/></item>\n",
     "</channel></rss>\n"},
    {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel><title>Small</title>"
     "<link>http://s.example/</link><description>d</description>\n",
     "<item><title>Item %</title><link>http://s.example/%</link><guid>http://s.example/%</guid>"
     "<pubDate>Sat, 07 Sep 2002 10:00:00 "
     "+0200</pubDate><description>&lt;p&gt;PARAGRAPH&lt;/p&gt;</description>"
     "</item>\n",
     "</channel></rss>\n"},
    {"<?xml version=\"1.0\"?>\n<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
     "xmlns=\"http://purl.org/rss/1.0/\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
     "<channel rdf:about=\"http://s.example/\"><title>Small</title><link>http://s.example/</link>"
     "<description>d</description></channel>\n",
     "<item rdf:about=\"http://s.example/%\"><title>Item %</title><link>http://s.example/%</link>"
     "<dc:date>2004-05-01T10:00:00+02:00</dc:date><description>PARAGRAPH</description></item>\n",
     "</rdf:RDF>\n"},
    {"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<feed version=\"0.3\" xmlns=\"http://purl.org/atom/ns#\">"
     "<title>Small</title><link rel=\"alternate\" type=\"text/html\" href=\"http://s.example/\"/>"
     "<modified>2004-05-01T00:00:00Z</modified>\n",
     "<entry><title>Entry %</title><link rel=\"alternate\" type=\"text/html\" href=\"http://s.example/%\"/>"
     "<id>tag:s.example,2004:%</id><created>2004-05-01T10:00:00+02:00</created>"
     "<modified>2004-05-01T10:00:00Z</modified><content type=\"text/html\" "
     "mode=\"escaped\">&lt;p&gt;PARAGRAPH"
     "&lt;/p&gt;</content></entry>\n",
     "</feed>\n"},
    {"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<feed "
     "xmlns=\"http://www.w3.org/2005/Atom\"><title>Small</title>"
     "<link href=\"http://s.example/\"/><id>urn:small</id><updated>2024-05-01T00:00:00Z</updated>\n",
     "<entry><title>Entry %</title><link href=\"http://s.example/%\"/><id>urn:small:%</id>"
     "<updated>2024-05-01T10:00:00+02:00</updated><content "
     "type=\"html\">&lt;p&gt;PARAGRAPH&lt;/p&gt;</content>"
     "</entry>\n",
     "</feed>\n"},
};

std::string Replaced(std::string text, const std::string& mark, const std::string& by) {
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size())) {
        text.replace(at, mark.size(), by);
    }
    return text;
}

// Feed `n` of the set: 3 to 13 items of some 700 bytes; every 25th is ill-formed, as some feeds
// of a real update are, so that the mending runs too.
std::string SmallFeed(int n) {
    const SmallFeedShape& shape = kSmallFeedShapes[n % 6];
    const std::string paragraph(600, 'z');
    std::string feed = shape.head;
    const int items = 3 + (n * 7) % 11;
    for (int i = 0; i < items; ++i) {
        feed += Replaced(Replaced(shape.item, "PARAGRAPH", paragraph), "%", std::to_string(i));
    }
    feed += shape.tail;
    if (n % 25 == 0) {
        using namespace std::string_literals;
        static const std::string kBreakages[] = {"Fish & chips "s, "nul\0byte "s, "a < b "s};
        // The first item's title: the second title of the feed.
        const std::size_t title = feed.find("<title>", feed.find("<title>") + 1) + 7;
        feed.insert(title, kBreakages[(n / 25) % 3]);
    }
    return feed;
}

const std::vector<std::filesystem::path>& SmallFeedFiles() {
    static const std::vector<std::filesystem::path> files = [] {
        const std::filesystem::path directory =
            std::filesystem::temp_directory_path() / "tamsik-bench-small-feeds";
        std::filesystem::create_directories(directory);
        std::vector<std::filesystem::path> paths;
        for (int n = 0; n < kSmallFeeds; ++n) {
            paths.push_back(directory / ("feed-" + std::to_string(n) + ".xml"));
            // A file that could not be written fails to load, which the benchmark reports.
            (void)tamsik::WriteWholeFile(paths.back(), SmallFeed(n));
        }
        return paths;
    }();
    return files;
}

// The whole set, one feed after the other; "feed" is the time of one.
void BM_FeedDocumentLoadSmallFeeds(benchmark::State& state) {
    const std::vector<std::filesystem::path>& files = SmallFeedFiles();
    std::int64_t bytes = 0;
    for (const std::filesystem::path& file : files) {
        bytes += static_cast<std::int64_t>(std::filesystem::file_size(file));
    }
    for (auto _ : state) {
        for (const std::filesystem::path& file : files) {
            FeedDocument feed;
            if (feed.load(file) != tamsik::FeedLoad::Loaded) {
                state.SkipWithError(("not loaded: " + file.string()).c_str());
                return;
            }
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["feed"] =
        benchmark::Counter(static_cast<double>(files.size()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FeedDocumentLoadSmallFeeds)->Unit(benchmark::kMillisecond);

// Memory held by a loaded document, as the allocator counts it, per byte of the file.
void BM_FeedDocumentMemory(benchmark::State& state) {
    const std::filesystem::path& file = FeedFile(state.range(0) != 0);
    double ratio = 0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        // On the heap, so that the object itself is counted along with what it allocates. It must
        // still be alive at the second reading, and it is freed before the next pass takes its own
        // starting value.
        auto feed = std::make_unique<FeedDocument>();
        benchmark::DoNotOptimize(feed->load(file));
        const std::size_t after = mallinfo2().uordblks;
        // Growth of 21.2 MB for a file of 5.3 MB gives 4.0. Each pass overwrites the ratio, so the
        // last one is reported.
        ratio = static_cast<double>(after - before) / static_cast<double>(std::filesystem::file_size(file));
    }
    state.counters["held_per_file_byte"] = ratio;
}
BENCHMARK(BM_FeedDocumentMemory)
    ->ArgName("atom")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_BareLibxml2Save(benchmark::State& state) {
    const std::filesystem::path& file = FeedFile(false);
    // From memory: the feed documents refuse every external load, the main file of xmlReadFile too.
    const std::string bytes = *tamsik::ReadWholeFile(file);
    xmlDoc* doc =
        xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, XML_PARSE_NONET);
    // A separate target keeps the shared RSS file as generated. Parsing and freeing stand outside
    // the loop, so only the save is timed.
    const std::filesystem::path target = file.parent_path() / "bare-save.xml";
    for (auto _ : state) {
        benchmark::DoNotOptimize(xmlSaveFileEnc(target.c_str(), doc, "UTF-8"));
    }
    xmlFreeDoc(doc);
    SetFileCounters(state, file);
}
BENCHMARK(BM_BareLibxml2Save)->Unit(benchmark::kMillisecond);

// Our save also flushes the file to the disk before it replaces the old one.
void BM_FeedDocumentSave(benchmark::State& state) {
    const std::filesystem::path& source = FeedFile(false);
    const std::filesystem::path copy = source.parent_path() / "save.xml";
    std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing);
    FeedDocument feed;
    if (feed.load(copy) != tamsik::FeedLoad::Loaded) {
        state.SkipWithError("the feed does not load");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(feed.save());
    }
    SetFileCounters(state, source);
}
BENCHMARK(BM_FeedDocumentSave)->Unit(benchmark::kMillisecond);

// The same cost at the first, middle and last item.
void BM_ItemAccessors(benchmark::State& state) {
    static FeedDocument feed;
    if (!feed.isLoaded() && feed.load(FeedFile(false)) != tamsik::FeedLoad::Loaded) {
        state.SkipWithError("the feed does not load");
        return;
    }
    const int index = static_cast<int>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(feed.itemTitle(index).size() + feed.itemDescription(index).size() +
                                 feed.itemPubDate(index).size() +
                                 static_cast<std::size_t>(feed.itemRead(index)));
    }
}
BENCHMARK(BM_ItemAccessors)->Arg(0)->Arg(2500)->Arg(4999);

} // namespace
