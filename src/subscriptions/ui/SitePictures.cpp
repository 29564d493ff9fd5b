#include "subscriptions/ui/SitePictures.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <system_error>
#include <utility>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

#include "subscriptions/core/FeedDocument.h"
#include "subscriptions/core/SiteIconLink.h"
#include "subscriptions/core/SitePictureSchedule.h"
#include "subscriptions/core/SubscriptionCacheFile.h"
#include "subscriptions/ui/FavoritesTree.h"
#include "subscriptions/ui/FeedLoading.h"
#include "subscriptions/ui/SubscriptionTree.h"
#include "support/core/WholeFile.h"
#include "support/ui/FilePaths.h"

namespace tamsik {
namespace {

// An icon file holds a picture per size; none has more than a handful.
constexpr int kMostPicturesInAFile = 16;
// A larger picture is read scaled down: the tree never shows more, and a small file can
// describe a huge picture.
constexpr int kLargestReadSide = 256;
constexpr std::int64_t kMaxPictureBytes = 1024 * 1024;
constexpr std::chrono::hours kRecheckInterval{1};

std::chrono::sys_seconds Now() {
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

QByteArray Bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// Every picture of the file Qt can read, in the sizes it has; a null icon when there is none.
// `format` receives what the bytes are ("ico", "png", ...).
QIcon IconFromBytes(const QByteArray& bytes, QByteArray* format = nullptr) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (format != nullptr) {
        *format = reader.format();
    }
    QIcon icon;
    for (int i = 0; i < kMostPicturesInAFile; ++i) {
        const QSize size = reader.size();
        if (size.isValid() && std::max(size.width(), size.height()) > kLargestReadSide) {
            reader.setScaledSize(
                size.scaled(kLargestSiteIconSize, kLargestSiteIconSize, Qt::KeepAspectRatio));
        }
        const QImage image = reader.read();
        if (image.isNull()) {
            break;
        }
        icon.addPixmap(QPixmap::fromImage(image));
        if (!reader.jumpToNextImage()) {
            break;
        }
    }
    return icon;
}

// The bytes to keep, as they came when they are an icon file or a PNG, else as a PNG of the
// first picture (a GIF, a JPEG, a bitmap, a drawing), which every later start reads alike.
std::optional<std::pair<SitePictureFormat, QByteArray>> StoredForm(const QByteArray& bytes,
                                                                   const QByteArray& format) {
    if (format == "ico") {
        return std::pair{SitePictureFormat::Ico, bytes};
    }
    if (format == "png") {
        return std::pair{SitePictureFormat::Png, bytes};
    }
    QBuffer source;
    source.setData(bytes);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source);
    reader.setDecideFormatFromContent(true);
    if (const QSize size = reader.size();
        size.isValid() && std::max(size.width(), size.height()) > kLargestReadSide) {
        reader.setScaledSize(size.scaled(kLargestSiteIconSize, kLargestSiteIconSize, Qt::KeepAspectRatio));
    }
    const QImage image = reader.read();
    QByteArray png;
    QBuffer target(&png);
    target.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&target, "PNG")) {
        return std::nullopt;
    }
    return std::pair{SitePictureFormat::Png, png};
}

} // namespace

SitePictures::SitePictures(SubscriptionTree& tree, std::filesystem::path dataDirectory)
    : QObject(&tree)
    , m_tree(tree)
    , m_dataDirectory(std::move(dataDirectory)) {
    setObjectName(QStringLiteral("SitePictures"));
    m_downloader.setLimits(Limits());
    connect(&m_downloader, &Downloader::downloadComplete, this, &SitePictures::OnDownloadComplete);
    m_recheck.setInterval(std::chrono::duration_cast<std::chrono::milliseconds>(kRecheckInterval));
    connect(&m_recheck, &QTimer::timeout, this, &SitePictures::QueueDue);
}

SitePictures::~SitePictures() {
    m_downloader.cancel();
    std::error_code ignored;
    std::filesystem::remove(DownloadPath(), ignored);
}

DownloadLimits SitePictures::Limits() {
    DownloadLimits limits;
    limits.maxBytes = kMaxPictureBytes;
    return limits;
}

std::filesystem::path SitePictures::DownloadPath() const {
    return m_dataDirectory / "tmppicture";
}

void SitePictures::ShowStoredPictures() {
    for (const auto& [key, node] : m_tree.dicNodes()) {
        if (const std::optional<std::filesystem::path> stored = StoredSitePicture(m_dataDirectory, key)) {
            if (const std::optional<std::string> bytes = ReadWholeFile(*stored)) {
                m_tree.tvwFavoris().SetSitePicture(node, IconFromBytes(Bytes(*bytes)));
            }
        }
    }
}

void SitePictures::Start() {
    m_recheck.start();
    QueueDue();
}

void SitePictures::QueueDue() {
    const std::chrono::sys_seconds now = Now();
    for (const auto& [key, node] : m_tree.dicNodes()) {
        const std::optional<SitePictureRecord> record = ReadSitePictureRecord(m_dataDirectory, key);
        if (SitePictureDue(record ? std::optional(record->attempted) : std::nullopt, now)) {
            Fetch(key);
        }
    }
}

void SitePictures::Fetch(const std::string& key) {
    if ((m_stage != Stage::Idle && key == m_key) || std::ranges::find(m_queue, key) != m_queue.end()) {
        return;
    }
    m_queue.push_back(key);
    if (m_stage == Stage::Idle) {
        FetchNext();
    }
}

void SitePictures::FetchNext() {
    while (m_stage == Stage::Idle && !m_queue.empty()) {
        m_key = m_queue.front();
        m_queue.pop_front();
        if (!m_tree.dicNodes().Contains(m_key)) {
            continue;
        }
        m_record = ReadSitePictureRecord(m_dataDirectory, m_key).value_or(SitePictureRecord{});
        m_stage = Stage::HomePage;
        // The channel's link is the site's home page; the cache file is parsed off the window's
        // thread, as every feed file is.
        WhenNoFeedLoads(this, [this] {
            FeedDocument cache;
            if (LoadFeedDocument(cache, CacheFilePath(m_dataDirectory, m_key)) != FeedLoad::Loaded ||
                !FaviconAddress(cache.link())) {
                End(false);
                return;
            }
            FetchHomePage(cache.link());
        });
        return;
    }
}

void SitePictures::FetchHomePage(const std::string& homePage) {
    m_homePage = homePage;
    m_downloader.download(QString::fromStdString(homePage), 0, ToQString(DownloadPath()), {}, {});
}

void SitePictures::FetchIcon(const std::string& address) {
    m_stage = Stage::Icon;
    // The validators describe the picture kept, and only the answer of the address it came from.
    DownloadValidators validators;
    if (address == m_record.address && StoredSitePicture(m_dataDirectory, m_key)) {
        validators = {QString::fromStdString(m_record.entityTag),
                      QString::fromStdString(m_record.lastModified)};
    }
    m_iconAddress = address;
    m_downloader.download(QString::fromStdString(address), 0, ToQString(DownloadPath()), {}, {}, validators);
}

void SitePictures::OnDownloadComplete(DownloadStatus status) {
    if (m_stage == Stage::HomePage) {
        OnHomePage(status);
    } else if (m_stage == Stage::Icon) {
        OnIcon(status);
    }
}

void SitePictures::OnHomePage(DownloadStatus status) {
    std::optional<std::string> address;
    if (status == DownloadStatus::Complete) {
        if (const std::optional<std::string> page = ReadWholeFile(DownloadPath())) {
            address = AnnouncedIconAddress(*page, m_homePage);
        }
    }
    // A page that does not load or announces nothing: where sites kept their icon before.
    if (!address) {
        address = FaviconAddress(m_homePage);
    }
    if (!address) {
        End(false);
        return;
    }
    FetchIcon(*address);
}

void SitePictures::OnIcon(DownloadStatus status) {
    // Deleted meanwhile: its files went with it, and nothing brings them back.
    if (!m_tree.dicNodes().Contains(m_key)) {
        End(false);
        return;
    }
    const DownloadValidators& answered = m_downloader.answer().validators;
    if (status == DownloadStatus::NotModified) {
        // An ETag the server stopped sending is not sent back with a new Last-Modified.
        if (!answered.entityTag.isEmpty() || !answered.lastModified.isEmpty()) {
            m_record.entityTag = answered.entityTag.toStdString();
            m_record.lastModified = answered.lastModified.toStdString();
        }
        End(false);
        return;
    }
    if (status != DownloadStatus::Complete) {
        End(false);
        return;
    }
    const std::optional<std::string> bytes = ReadWholeFile(DownloadPath());
    if (!bytes || !KeepPicture(Bytes(*bytes))) {
        End(false);
        return;
    }
    m_record.address = m_iconAddress;
    m_record.entityTag = answered.entityTag.toStdString();
    m_record.lastModified = answered.lastModified.toStdString();
    End(true);
}

bool SitePictures::KeepPicture(const QByteArray& bytes) {
    QByteArray format;
    const QIcon icon = IconFromBytes(bytes, &format);
    if (icon.isNull()) {
        return false;
    }
    const std::optional<std::pair<SitePictureFormat, QByteArray>> stored = StoredForm(bytes, format);
    if (!stored || !WriteSitePicture(m_dataDirectory, m_key, stored->first,
                                     std::string_view(stored->second.constData(),
                                                      static_cast<std::size_t>(stored->second.size())))) {
        return false;
    }
    return Show(m_key, icon);
}

void SitePictures::End(bool shown) {
    m_record.attempted = Now();
    // A record that cannot be written makes the next start try again: nothing worse. A deleted
    // subscription keeps none.
    if (m_tree.dicNodes().Contains(m_key)) {
        static_cast<void>(WriteSitePictureRecord(m_dataDirectory, m_key, m_record));
    }
    std::error_code ignored;
    std::filesystem::remove(DownloadPath(), ignored);
    m_stage = Stage::Idle;
    emit fetchEnded(QString::fromStdString(m_key), shown);
    // From the event loop: a run of subscriptions that end at once (no cache file) would
    // otherwise nest one cache file load in the other.
    QTimer::singleShot(0, this, &SitePictures::FetchNext);
}

bool SitePictures::Show(const std::string& key, const QIcon& icon) const {
    QTreeWidgetItem* const* node = m_tree.dicNodes().Find(key);
    if (node == nullptr) {
        return false;
    }
    m_tree.tvwFavoris().SetSitePicture(*node, icon);
    return true;
}

} // namespace tamsik
