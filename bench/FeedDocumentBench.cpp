/*
 * Generates an RSS and an Atom feed on disk, then times FeedDocument and plain libxml2 calls on
 * them. FeedFile writes both files at its first call, and the benchmarks ask it for their input
 * before their timed loops start, so generation stays out of the figures. Those with the argument
 * "atom" run for both shapes; the save and accessor ones use the RSS file alone. The save
 * benchmarks write to files of their own beside the inputs, which must stay unchanged for the
 * others.
 */
#include <benchmark/benchmark.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <malloc.h>

#include <filesystem>
#include <string>

#include "subscriptions/core/FeedDocument.h"
#include "support/core/WholeFile.h"

// Loading and saving feed documents against libxml2 alone on the same bytes: the feed document
// should cost at most twice a bare parse or save, keep its accessors at constant time and hold
// at most six times the file's size in memory.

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
    // The save takes no path, so the document is loaded from a copy and the shared input is left
    // alone.
    const std::filesystem::path copy = source.parent_path() / "save.xml";
    // Without overwrite_existing, a copy left by an earlier call or run would make copy_file
    // throw.
    std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing);
    FeedDocument feed;
    feed.load(copy);
    for (auto _ : state) {
        benchmark::DoNotOptimize(feed.save());
    }
    SetFileCounters(state, source);
}
BENCHMARK(BM_FeedDocumentSave)->Unit(benchmark::kMillisecond);

// The same cost at the first, middle and last item.
void BM_ItemAccessors(benchmark::State& state) {
    // The library calls this function several times, for each argument and while it settles the
    // iteration count; a static document is loaded once for all of them.
    static FeedDocument feed;
    if (!feed.isLoaded()) {
        feed.load(FeedFile(false));
    }
    const int index = static_cast<int>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(feed.itemTitle(index).size() + feed.itemDescription(index).size() +
                                 feed.itemPubDate(index).size() +
                                 static_cast<std::size_t>(feed.itemRead(index)));
    }
}
// The indexes are those of the 5,000 items FeedFile asks for, 4999 being the last; they must
// change with that count.
BENCHMARK(BM_ItemAccessors)->Arg(0)->Arg(2500)->Arg(4999);

} // namespace
