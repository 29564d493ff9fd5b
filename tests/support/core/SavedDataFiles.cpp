/*
 * Provides, for each of three data files, a way to create it, to switch it between two contents
 * and to tell whether it loads, all gathered in one table of function pointers. The create
 * function has to run first, because switching starts by loading the file. Each switch reads the
 * present state from the file and saves the opposite, so nothing is remembered between calls and a
 * new process can carry on where a killed one stopped. A separate search lists temporary files
 * lying beside a data file.
 */
#include "support/core/SavedDataFiles.h"

#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>

#include "app/core/ParamsFile.h"
#include "subscriptions/core/FeedDocument.h"
#include "subscriptions/core/SubscriptionEdits.h"
#include "subscriptions/core/SubscriptionElements.h"

namespace tamsik::test {
namespace {

// CacheFileLoads expects exactly these two items, and SwitchCacheFile needs at least one, so a
// change to the items here has to be carried over there.
constexpr std::string_view kCacheFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0"><channel><title>Club</title><link>http://club.example/</link>
<description>Nouvelles du club</description>
<item><title>Un</title><link>http://club.example/1</link><description>Premier match</description></item>
<item><title>Deux</title><link>http://club.example/2</link><description>Second match</description></item>
</channel></rss>
)";

// Key 9 must stay unused here, as SwitchFeedsXml adds and removes a folder under it. Feed 2,
// inside folder 1, is the one FeedsXmlLoads looks for; switching leaves it in place.
constexpr std::string_view kFeedsXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<favoris><dir name="Actualités" key="1" visible="1"><feed name="Monde" url="http://monde.example/rss.xml" key="2" ttl="60" cache="7"/></dir><feed name="Blog" url="http://blog.example/rss.xml" key="3" ttl="30" cache="-7"/></favoris>
)";

void WriteText(const std::filesystem::path& file, std::string_view text) {
    // An output stream does not create directories, and the cache file lies in a "feeds" directory
    // of its own.
    std::filesystem::create_directories(file.parent_path());
    // Binary mode keeps the line breaks as they are on every platform. The temporary stream is
    // closed at the end of the statement, so the text is in the file before the function returns.
    std::ofstream(file, std::ios::binary) << text;
}

void CreateCacheFile(const std::filesystem::path& file) {
    WriteText(file, kCacheFile);
}

bool SwitchCacheFile(const std::filesystem::path& file) {
    FeedDocument feed;
    // A document without items stops here, before item 0 is touched.
    if (feed.load(file) != FeedLoad::Loaded || feed.itemCount() == 0) {
        return false;
    }
    feed.setItemRead(0, !feed.itemRead(0));
    return feed.save();
}

bool CacheFileLoads(const std::filesystem::path& file) {
    FeedDocument feed;
    return feed.load(file) == FeedLoad::Loaded && feed.itemCount() == 2;
}

void CreateFeedsXml(const std::filesystem::path& file) {
    WriteText(file, kFeedsXml);
}

bool SwitchFeedsXml(const std::filesystem::path& file) {
    const std::optional<SubscriptionXml> xml = LoadSubscriptionXml(file);
    if (!xml) {
        return false;
    }
    // The file itself tells which content it has: with folder 9 present the edit removes it,
    // otherwise it is added under "root". Any result other than Written counts as a failed save.
    const bool present = SubscriptionElements(xml->favoris).Find("9") != nullptr;
    const SubscriptionEdit edit =
        present ? RemoveFolderElement(file, "9").result : AddFolderElement(file, "root", "9", "Neuf");
    return edit == SubscriptionEdit::Written;
}

bool FeedsXmlLoads(const std::filesystem::path& file) {
    const std::optional<SubscriptionXml> xml = LoadSubscriptionXml(file);
    return xml && SubscriptionElements(xml->favoris).Find("2") != nullptr;
}

// A missing params.xml is created from the built-in document, which is the first content.
void CreateParamsXml(const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    // Loading is what creates the file; the settings read are not needed.
    static_cast<void>(LoadParams(file, ""));
}

bool SwitchParamsXml(const std::filesystem::path& file) {
    std::optional<Settings> settings = LoadParams(file, "");
    if (!settings) {
        return false;
    }
    settings->notifyNew = !settings->notifyNew;
    return SaveParams(file, *settings);
}

// LoadParams would create a missing file: that must not pass for one that loads.
bool ParamsXmlLoads(const std::filesystem::path& file) {
    return std::filesystem::exists(file) && LoadParams(file, "").has_value();
}

} // namespace

// Built on the first call and kept until the program ends, so references and iterators into it
// stay valid. The save loop probe picks its row by comparing `kind` with its argument.
const std::vector<SavedDataFile>& SavedDataFiles() {
    static const std::vector<SavedDataFile> files{
        {"cache", "feeds/1.xml", CreateCacheFile, SwitchCacheFile, CacheFileLoads},
        {"feeds", "feeds.xml", CreateFeedsXml, SwitchFeedsXml, FeedsXmlLoads},
        {"params", "params.xml", CreateParamsXml, SwitchParamsXml, ParamsXmlLoads},
    };
    return files;
}

std::vector<std::string> TemporariesBeside(const std::filesystem::path& file) {
    const std::string prefix = '.' + file.filename().string() + '.';
    std::vector<std::string> names;
    std::error_code code;
    // The error_code forms do not throw: a directory that cannot be opened gives an empty list,
    // and an error on the way ends the loop with the names found so far.
    for (std::filesystem::directory_iterator entries(file.parent_path(), code);
         !code && entries != std::filesystem::directory_iterator(); entries.increment(code)) {
        const std::string name = entries->path().filename().string();
        // At least one character must stand between the prefix and ".tmp". For feeds.xml the
        // prefix ".feeds.xml." has 11 characters, so ".feeds.xml.a.tmp" with 16 counts and
        // ".feeds.xml..tmp" with 15 does not.
        if (name.rfind(prefix, 0) == 0 && name.size() > prefix.size() + 4 &&
            name.compare(name.size() - 4, 4, ".tmp") == 0) {
            names.push_back(name);
        }
    }
    return names;
}

} // namespace tamsik::test
