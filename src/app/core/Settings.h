#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "reading/core/ItemListSettings.h"
#include "reading/core/MailAccount.h"
#include "subscriptions/core/NewItemsNotice.h"
#include "sync/core/SyncAccount.h"

namespace tamsik {

// Where each setting lives in params.xml, beside its default. Element paths are relative to
// `Tamsik/params`. Geometry is in pixels.
namespace params {

inline constexpr std::string_view kRootElement = "Tamsik";
inline constexpr std::string_view kParamsElement = "params";

// start/@mode, start/@update
inline constexpr std::string_view kStartElement = "start";
inline constexpr std::string_view kStartModeAttribute = "mode";
inline constexpr std::string_view kStartUpdateAttribute = "update";
inline constexpr std::string_view kStartModeShown = "Plein écran";
inline constexpr std::string_view kStartModeHidden = "Minimisé";

// mails/@smtpserver, @smtpport, @frommail, @fromname, @smtpsecurity, @smtpusername, @smtppassword
inline constexpr std::string_view kMailsElement = "mails";
inline constexpr std::string_view kSmtpServerAttribute = "smtpserver";
inline constexpr std::string_view kSmtpPortAttribute = "smtpport";
inline constexpr std::string_view kFromMailAttribute = "frommail";
inline constexpr std::string_view kFromNameAttribute = "fromname";
inline constexpr std::string_view kSmtpSecurityAttribute = "smtpsecurity";
inline constexpr std::string_view kSmtpUsernameAttribute = "smtpusername";
inline constexpr std::string_view kSmtpPasswordAttribute = "smtppassword"; // enciphered, Base64
inline constexpr std::string_view kDefaultSmtpServer = MailAccount::kDefaultServer;
inline constexpr std::int32_t kDefaultSmtpPort = MailAccount::kDefaultPort;
inline constexpr std::string_view kDefaultFromMail = MailAccount::kDefaultFromMail;
// The texts of `smtpsecurity`; anything else, or no attribute, reads as no security.
inline constexpr std::string_view kSmtpSecurityNone = "none";
inline constexpr std::string_view kSmtpSecurityStartTls = "starttls";
inline constexpr std::string_view kSmtpSecuritySsl = "ssl";
// The mail password is enciphered under the installation's password key prefix followed by this.
inline constexpr std::string_view kMailPasswordKeySuffix = "mails";

// sync/@url, @user, @password, @interval: the synchronisation account, only while there is one.
// An address ParseApiRoot refuses, no user, or an interval that is not a number of minutes in
// SyncAccount's range reads as no account; no interval is the default one.
inline constexpr std::string_view kSyncElement = "sync";
inline constexpr std::string_view kSyncUrlAttribute = "url";
inline constexpr std::string_view kSyncUserAttribute = "user";
inline constexpr std::string_view kSyncPasswordAttribute = "password"; // enciphered, Base64
inline constexpr std::string_view kSyncIntervalAttribute = "interval";
// The sync password is enciphered as the mail password is, under the prefix followed by this.
inline constexpr std::string_view kSyncPasswordKeySuffix = "sync";

// window/@officestyle, @toolbars and its children
inline constexpr std::string_view kWindowElement = "window";
inline constexpr std::string_view kOfficeStyleAttribute = "officestyle";
inline constexpr std::string_view kToolbarsAttribute = "toolbars";
inline constexpr std::string_view kSmallToolbars = "small";
inline constexpr std::string_view kLargeToolbars = "big";
inline constexpr std::string_view kDimensionElement = "dimension";
inline constexpr std::string_view kWidthAttribute = "width";
inline constexpr std::string_view kHeightAttribute = "height";
inline constexpr std::string_view kScreenCoordElement = "screencoord";
inline constexpr std::string_view kXAttribute = "x";
inline constexpr std::string_view kYAttribute = "y";
inline constexpr std::string_view kSplitElement = "split";
inline constexpr std::string_view kSplitHorizontalAttribute = "horizontal";
inline constexpr std::string_view kSplitVerticalAttribute = "vertical";
inline constexpr std::string_view kRebarElement = "rebar";
inline constexpr std::string_view kBandsElement = "Bands";
inline constexpr std::int16_t kDefaultWindowWidth = 800;
inline constexpr std::int16_t kDefaultWindowHeight = 600;
inline constexpr std::int16_t kDefaultWindowX = 0;
inline constexpr std::int16_t kDefaultWindowY = 0;
inline constexpr std::int16_t kDefaultSplitHorizontal = 250;
inline constexpr std::int16_t kDefaultSplitVertical = 150;

// The band layout used when the file keeps none.
inline constexpr std::string_view kBuiltInRebarLayout =
    R"(<Bands count="3" rowCount="2">)"
    R"(<Band id="1" data="MenuBar" left="0" top="0" right="804" bottom="19" bandChildMinWidth="191" bandChildIdealWidth="191" chevron="n" text="" fixedBand="n"/>)"
    R"(<Band id="2" data="ToolBar" left="0" top="21" right="200" bottom="54" bandChildMinWidth="94" bandChildIdealWidth="94" chevron="y" text="" fixedBand="n"/>)"
    R"(<Band id="3" data="StyleBar" left="202" top="21" right="804" bottom="54" bandChildMinWidth="313" bandChildIdealWidth="313" chevron="n" text="" fixedBand="n"/>)"
    R"(</Bands>)";

// lview/hcolumn/@name, @width, @position; the Read column has no entry and is always 16 pixels
// wide. `position` is the column's place on screen, 0 the leftmost; a file without it keeps the
// built-in order.
inline constexpr std::string_view kListViewElement = "lview";
inline constexpr std::string_view kColumnElement = "hcolumn";
inline constexpr std::string_view kColumnNameAttribute = "name";
inline constexpr std::string_view kColumnWidthAttribute = "width";
inline constexpr std::string_view kColumnPositionAttribute = "position";
inline constexpr std::array<std::string_view, kColumnCount> kColumnNames{"Title",      "",       "Date",
                                                                         "Downloaded", "Author", "Category"};
inline constexpr std::array<std::int16_t, kColumnCount> kDefaultColumnWidth =
    ItemListSettings::defaultColumnWidth;
inline constexpr std::int16_t kReadColumnWidth = 16;

// items/read/@time, items/new/@notify, items/new/sound/@path: required, no defaults.
inline constexpr std::string_view kItemsElement = "items";
inline constexpr std::string_view kReadElement = "read";
inline constexpr std::string_view kReadTimeAttribute = "time";
inline constexpr std::string_view kNewElement = "new";
inline constexpr std::string_view kNotifyAttribute = "notify";
// items/new/@desktop ("1" = true): off when absent, as in the files of older installations.
inline constexpr std::string_view kDesktopNotifyAttribute = "desktop";
inline constexpr std::string_view kSoundElement = "sound";
inline constexpr std::string_view kSoundPathAttribute = "path";

// The notification sound installed in the data directory, the sound of a new params.xml.
inline constexpr std::string_view kNotificationSoundFile = "notify.wav";

} // namespace params

// The user's preferences and the main window's geometry. Filled once from params.xml before
// any window exists, changed only in memory while the program runs, written back at shutdown.
// The mail account, the item list's and the announcement's settings are the parts the panes
// that use them are given.
struct Settings : MailAccount, ItemListSettings, NewItemsNotice {
    std::string startMode{params::kStartModeShown}; // "Minimisé" starts hidden in the tray
    bool autoUpdate = false;                        // update every subscription after start-up
    // Announcements go to the desktop's notification service, where it offers one, not the pop-up.
    bool desktopNotify = false;

    bool officeStyle = true;   // Office XP drawing style of toolbars and menus
    bool smallToolbars = true; // 16-pixel images without captions, else 24 pixels with captions

    std::int16_t windowWidth = params::kDefaultWindowWidth;
    std::int16_t windowHeight = params::kDefaultWindowHeight;
    std::int16_t windowX = params::kDefaultWindowX;
    std::int16_t windowY = params::kDefaultWindowY;
    std::int16_t splitHorizontal = params::kDefaultSplitHorizontal; // width of the subscription tree
    std::int16_t splitVertical = params::kDefaultSplitVertical;     // height of the item list

    std::string rebarLayout{params::kBuiltInRebarLayout}; // the `Bands` element as XML text

    // The feed server to synchronise with; none until the user sets one up.
    std::optional<SyncAccount> syncAccount;
};

} // namespace tamsik
