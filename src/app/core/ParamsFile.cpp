/*
 * Reads the program's settings from an XML file and writes them back into it. LoadParams puts a
 * built-in document on disk when there is no file, then runs one reader per section; a reader
 * throws ParamsError over a value it cannot do without, and LoadParams turns that into an empty
 * result. SaveParams parses the file on disk again and changes only the elements and attributes it
 * knows, so a file with the right root must already exist. Both passwords are enciphered under a
 * key built from the caller's prefix, so loading and saving must use the same one.
 */
#include "app/core/ParamsFile.h"

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "reading/core/ColumnPositions.h"
#include "support/core/InstallationSettings.h"
#include "support/core/WholeFile.h"
#include "support/core/Xml.h"
#include "support/core/clsDES.h"
#include "sync/core/ApiRoot.h"

namespace tamsik {
namespace {

using namespace params;

// Any value that is missing or does not convert makes the whole file unreadable.
struct ParamsError {};

// A decimal number as older installations wrote it, "230", "230.4667" or "230,4667" whatever the
// locale, rounded to a whole number with halves going to the even neighbour as they rounded.
std::optional<std::int64_t> ParseRoundedNumber(std::string_view text) {
    // Only spaces are trimmed; a tab or line break stays and fails the digit test below.
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    // One sign at most is taken off. In "+-5" the second sign is left in the whole part, and a
    // lone "-" leaves both parts empty; either is refused.
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // The first separator splits the text and a second one stays in the fraction, where it is no
    // digit, so "1.234,5" is refused rather than read as a grouped number. One side may be empty:
    // "5." gives 5 and ".7" gives 1.
    const std::size_t separator = text.find_first_of(".,");
    const std::string_view whole = text.substr(0, separator);
    const std::string_view fraction = separator == std::string_view::npos ? "" : text.substr(separator + 1);
    const auto allDigits = [](std::string_view digits) {
        return digits.find_first_not_of("0123456789") == std::string_view::npos;
    };
    // Eighteen digits stay below the 64-bit limit of about 9.2e18, so neither the loop nor the
    // rounding step can overflow. Leading zeros count towards the eighteen.
    if ((whole.empty() && fraction.empty()) || !allDigits(whole) || !allDigits(fraction) ||
        whole.size() > 18) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char digit : whole) {
        value = value * 10 + (digit - '0');
    }
    if (!fraction.empty()) {
        // Decided on the digits, without floating point: "230.4667" stays 230 and "230.501"
        // becomes 231. An exact half looks at the whole part, so "230.5" stays 230 while "231.5"
        // becomes 232.
        const bool aboveHalf =
            fraction[0] > '5' ||
            (fraction[0] == '5' && fraction.find_first_not_of('0', 1) != std::string_view::npos);
        const bool exactlyHalf = fraction[0] == '5' && !aboveHalf;
        if (aboveHalf || (exactlyHalf && value % 2 != 0)) {
            ++value;
        }
    }
    // The sign comes back after rounding, so negative numbers mirror positive ones: "-2.5" gives
    // -2 and "-3.5" gives -4.
    return negative ? -value : value;
}

// Converts a required number or gives up on the whole file. Callers for which a bad number is no
// reason to fail, such as ReadSync and ColumnPlace, use ParseRoundedNumber directly.
template <typename Integer>
Integer ToInteger(std::string_view text) {
    const std::optional<std::int64_t> value = ParseRoundedNumber(text);
    // The range is checked on the rounded value: for a 16-bit integer "32767.4" fits, but
    // "32767.5" rounds to 32768 and throws.
    if (!value || *value < std::numeric_limits<Integer>::min() ||
        *value > std::numeric_limits<Integer>::max()) {
        throw ParamsError{};
    }
    return static_cast<Integer>(*value);
}

xmlNode* RequiredChild(xmlNode* parent, std::string_view name) {
    xmlNode* child = ChildElement(parent, name);
    if (child == nullptr) {
        throw ParamsError{};
    }
    return child;
}

std::string RequiredAttribute(xmlNode* element, std::string_view name) {
    std::optional<std::string> value = Attribute(element, name);
    if (!value) {
        throw ParamsError{};
    }
    return std::move(*value);
}

// The fallback covers only a missing attribute. One that is present but empty or not a number
// throws and fails the file.
std::int16_t PixelsOr(xmlNode* element, std::string_view attribute, std::int16_t fallback) {
    const std::optional<std::string> value = Attribute(element, attribute);
    return value ? ToInteger<std::int16_t>(*value) : fallback;
}

void ReadStart(xmlNode* params, Settings& settings) {
    xmlNode* start = ChildElement(params, kStartElement);
    // A missing element and a missing mode have different defaults: without the element the
    // program starts shown, while an element that lacks the mode means hidden.
    if (start == nullptr) {
        settings.startMode = kStartModeShown;
        settings.autoUpdate = false;
        return;
    }
    settings.startMode = Attribute(start, kStartModeAttribute).value_or(std::string(kStartModeHidden));
    // Only the exact text "1" turns this on; a missing attribute compares unequal to it and reads
    // as false.
    settings.autoUpdate = Attribute(start, kStartUpdateAttribute) == "1";
}

// The comparison is exact, including case, and unknown text becomes none instead of an error.
// Since SaveParams writes none by removing the attribute, such text is gone after the next save.
SmtpSecurity SecurityFromText(std::string_view text) {
    if (text == kSmtpSecurityStartTls) {
        return SmtpSecurity::startTls;
    }
    if (text == kSmtpSecuritySsl) {
        return SmtpSecurity::ssl;
    }
    return SmtpSecurity::none;
}

std::string_view SecurityText(SmtpSecurity security) {
    switch (security) {
    case SmtpSecurity::startTls:
        return kSmtpSecurityStartTls;
    case SmtpSecurity::ssl:
        return kSmtpSecuritySsl;
    case SmtpSecurity::none:
        break;
    }
    // Placed after the switch, so that the function returns a text whatever the value, while the
    // switch itself has no default and a compiler can warn about an enumerator added later.
    return kSmtpSecurityNone;
}

// The password's UTF-8 bytes go into the cipher record as they are: unlike the feed passwords,
// no earlier installation stored the mail or sync password in the 8-bit code page, so any
// character survives.
std::string EncipherPassword(std::string_view password, const std::string& key) {
    // An empty password gives an empty text, which SetOrRemove takes as the order to drop the
    // attribute.
    if (password.empty()) {
        return {};
    }
    std::vector<std::uint8_t> bytes(password.begin(), password.end());
    clsDES cipher;
    // The cipher works on the vector in place; the encoding that follows turns the binary record
    // into text an attribute can hold.
    cipher.EncryptByte(bytes, key);
    return cipher.EncodeArray64(bytes);
}

std::string DecipherPassword(std::string_view stored, const std::string& key) {
    if (stored.empty()) {
        return {};
    }
    std::vector<std::uint8_t> bytes = clsDES().DecodeArray64(stored);
    // Must be taken before DecryptByte, which changes the vector in place. Comparing the two
    // lengths is the only test of success made here.
    const std::size_t recordLength = bytes.size();
    clsDES cipher;
    cipher.DecryptByte(bytes, key);
    // A record that keeps its whole length did not decipher (another installation's prefix, a
    // hand-edited value): no password, rather than garbage sent to the server.
    if (bytes.size() == recordLength) {
        return {};
    }
    return {bytes.begin(), bytes.end()};
}

// The connection security and the login are written only when they are set, so that a file
// that never had them keeps its shape, and a password the user cleared leaves the file.
void SetOrRemove(xmlNode* element, std::string_view name, std::string_view value) {
    // The temporary string supplies the terminating zero libxml2 needs, which a string_view does
    // not promise, and it lives until the call returns. Removing an attribute that is not there
    // changes nothing.
    if (value.empty()) {
        xmlUnsetProp(element, reinterpret_cast<const xmlChar*>(std::string(name).c_str()));
    } else {
        SetAttribute(element, name, value);
    }
}

void ReadMails(xmlNode* params, Settings& settings, std::string_view passwordKeyPrefix) {
    // The built-in document has no mail settings, so after a first start the defaults below are
    // what the program gets.
    xmlNode* mails = ChildElement(params, kMailsElement);
    settings.smtpServer = Attribute(mails, kSmtpServerAttribute).value_or(std::string(kDefaultSmtpServer));
    const std::optional<std::string> port = Attribute(mails, kSmtpPortAttribute);
    // A missing port takes the default, but one that is no number throws, unlike the unknown
    // security text below, which is tolerated.
    settings.smtpPort = port ? ToInteger<std::int32_t>(*port) : kDefaultSmtpPort;
    settings.fromMail = Attribute(mails, kFromMailAttribute).value_or(std::string(kDefaultFromMail));
    settings.fromName = Attribute(mails, kFromNameAttribute).value_or("");
    settings.smtpSecurity = SecurityFromText(Attribute(mails, kSmtpSecurityAttribute).value_or(""));
    settings.smtpUsername = Attribute(mails, kSmtpUsernameAttribute).value_or("");
    settings.smtpPassword = DecipherPassword(Attribute(mails, kSmtpPasswordAttribute).value_or(""),
                                             MailPasswordKey(passwordKeyPrefix));
}

// A `sync` element that does not make an account reads as none rather than failing the file: the
// program starts, and the user sets the account up again. A password that does not decipher
// keeps the account, without its password.
std::optional<SyncAccount> ReadSync(xmlNode* params, std::string_view passwordKeyPrefix) {
    xmlNode* sync = ChildElement(params, kSyncElement);
    if (sync == nullptr) {
        return std::nullopt;
    }
    const std::optional<std::string> url = Attribute(sync, kSyncUrlAttribute);
    // Address and login are checked before anything is stored. The account then keeps the address
    // as ParseApiRoot returns it, not the attribute's own text, so a save may write it differently
    // from a hand edit.
    const std::optional<ApiRoot> root = url ? ParseApiRoot(*url) : std::nullopt;
    std::optional<std::string> login = Attribute(sync, kSyncUserAttribute);
    if (!root || !login || login->empty()) {
        // With no account in the settings, the next SaveParams makes WriteSync delete the element,
        // so a rejected entry does not outlast a save.
        return std::nullopt;
    }
    SyncAccount account;
    account.apiRoot = root->address;
    account.login = std::move(*login);
    // A missing interval leaves the default of SyncAccount. One that is unreadable or not accepted
    // by IsInterval drops the whole account, and the narrowing to int happens only after that
    // check.
    if (const std::optional<std::string> interval = Attribute(sync, kSyncIntervalAttribute)) {
        const std::optional<std::int64_t> minutes = ParseRoundedNumber(*interval);
        if (!minutes || !SyncAccount::IsInterval(*minutes)) {
            return std::nullopt;
        }
        account.intervalMinutes = static_cast<int>(*minutes);
    }
    account.password = DecipherPassword(Attribute(sync, kSyncPasswordAttribute).value_or(""),
                                        SyncPasswordKey(passwordKeyPrefix));
    return account;
}

void WriteSync(xmlNode* params, const std::optional<SyncAccount>& account,
               std::string_view passwordKeyPrefix) {
    if (!account) {
        // Loops because a hand-edited file may hold the element more than once, and a survivor
        // would bring the account back at the next load. Unlinking comes first: xmlFreeNode does
        // not detach a node from its neighbours, and the search would find it again.
        while (xmlNode* stale = ChildElement(params, kSyncElement)) {
            xmlUnlinkNode(stale);
            xmlFreeNode(stale);
        }
        return;
    }
    xmlNode* sync = ChildElementCreated(params, kSyncElement);
    SetAttribute(sync, kSyncUrlAttribute, account->apiRoot);
    SetAttribute(sync, kSyncUserAttribute, account->login);
    // An account without a password is stored without the attribute, which ReadSync reads back as
    // an empty password.
    SetOrRemove(sync, kSyncPasswordAttribute,
                EncipherPassword(account->password, SyncPasswordKey(passwordKeyPrefix)));
    SetAttribute(sync, kSyncIntervalAttribute, std::to_string(account->intervalMinutes));
}

void ReadWindow(xmlDoc* doc, xmlNode* params, Settings& settings) {
    xmlNode* window = ChildElement(params, kWindowElement);
    const std::optional<std::string> officeStyle = Attribute(window, kOfficeStyleAttribute);
    // Both switches default to on when the attribute is missing. When it is present, only the one
    // expected text means on, so "true" reads as off.
    settings.officeStyle = !officeStyle || *officeStyle == "1";
    const std::optional<std::string> toolbars = Attribute(window, kToolbarsAttribute);
    settings.smallToolbars = !toolbars || *toolbars == kSmallToolbars;

    xmlNode* dimension = ChildElement(window, kDimensionElement);
    // Each of these numbers falls back on its own, so an element with a width but no height keeps
    // its width. A value that does not convert fails the file.
    settings.windowWidth = PixelsOr(dimension, kWidthAttribute, kDefaultWindowWidth);
    settings.windowHeight = PixelsOr(dimension, kHeightAttribute, kDefaultWindowHeight);
    xmlNode* coordinates = ChildElement(window, kScreenCoordElement);
    settings.windowX = PixelsOr(coordinates, kXAttribute, kDefaultWindowX);
    settings.windowY = PixelsOr(coordinates, kYAttribute, kDefaultWindowY);
    xmlNode* split = ChildElement(window, kSplitElement);
    settings.splitHorizontal = PixelsOr(split, kSplitHorizontalAttribute, kDefaultSplitHorizontal);
    settings.splitVertical = PixelsOr(split, kSplitVerticalAttribute, kDefaultSplitVertical);

    xmlNode* bands = ChildElement(ChildElement(window, kRebarElement), kBandsElement);
    // The layout stays XML text in the settings and its contents are not checked here; WriteBands
    // parses it again when saving.
    settings.rebarLayout = bands != nullptr ? SerializeElement(doc, bands) : std::string(kBuiltInRebarLayout);
}

// A place that is not a whole number is no place: the column takes a free one, the file stays
// readable.
std::optional<int> ColumnPlace(xmlNode* column) {
    const std::optional<std::string> text = Attribute(column, kColumnPositionAttribute);
    const std::optional<std::int64_t> place = text ? ParseRoundedNumber(*text) : std::nullopt;
    // The bounds are tested after rounding, so "2.4" counts as place 2. Places run from 0 to one
    // less than the number of columns.
    if (!place || *place < 0 || *place >= static_cast<std::int64_t>(kColumnCount)) {
        return std::nullopt;
    }
    return static_cast<int>(*place);
}

void ReadColumns(xmlNode* params, Settings& settings) {
    xmlNode* listView = ChildElement(params, kListViewElement);
    settings.columnPosition = kBuiltInColumnPositions;
    // Without the list element every column has its built-in width and place. An element that is
    // present but empty is different: all columns but the read one get width 0.
    if (listView == nullptr) {
        settings.columnWidth = Settings::defaultColumnWidth;
        return;
    }
    // Columns that no hcolumn names stay hidden; a name given twice takes its last width and
    // place.
    settings.columnWidth.fill(0);
    // This column's width is a constant. The loop below skips its index, so an entry with its name
    // has no effect.
    settings.columnWidth[kColumnRead] = kReadColumnWidth;
    std::array<std::optional<int>, kColumnCount> places{};
    for (xmlNode* column = listView->children; column != nullptr; column = column->next) {
        // The children also include the text nodes of line breaks and indentation, which must be
        // passed over.
        if (!IsElement(column, kColumnElement)) {
            continue;
        }
        // Both attributes are demanded even of a column whose name is unknown, so leaving one out
        // fails the file. The width is converted only for a known name, so a bad number under an
        // unknown name does no harm.
        const std::string name = RequiredAttribute(column, kColumnNameAttribute);
        const std::string width = RequiredAttribute(column, kColumnWidthAttribute);
        for (std::size_t index = 0; index < kColumnCount; ++index) {
            if (index != kColumnRead && name == kColumnNames[index]) {
                settings.columnWidth[index] = ToInteger<std::int16_t>(width);
                // Assigned even when empty: if a repeated name has no place in its last entry, the
                // place from the earlier entry is dropped.
                places[index] = ColumnPlace(column);
            }
        }
    }
    // Run once all entries are read, since a free place can be told only when the claimed ones are
    // known.
    settings.columnPosition = CompleteColumnPositions(places);
}

void ReadItems(xmlNode* params, Settings& settings) {
    // This section has no fallbacks except for desktop notification: a missing element or
    // attribute fails the whole file.
    xmlNode* items = RequiredChild(params, kItemsElement);
    settings.readTime =
        ToInteger<std::int32_t>(RequiredAttribute(RequiredChild(items, kReadElement), kReadTimeAttribute));
    xmlNode* newItems = RequiredChild(items, kNewElement);
    // The two switches are spelled differently in the file, "true" here and "1" on the next line,
    // and SaveParams must write the same spellings or they would read back as off.
    settings.notifyNew = RequiredAttribute(newItems, kNotifyAttribute) == "true";
    settings.desktopNotify = Attribute(newItems, kDesktopNotifyAttribute) == "1";
    settings.soundPath = RequiredAttribute(RequiredChild(newItems, kSoundElement), kSoundPathAttribute);
}

// Widens every settings number to 64 bits before printing plain decimal digits, a form
// ParseRoundedNumber reads back unchanged.
std::string Number(std::int64_t value) {
    return std::to_string(value);
}

// Puts the layout's `Bands` element in place of the stored one. A layout that is not a
// well-formed `Bands` element leaves the stored layout as it is.
void WriteBands(xmlDoc* doc, xmlNode* window, const std::string& layout) {
    const XmlDocPtr parsed = ParseXml(layout);
    xmlNode* bands = RootElement(parsed.get(), kBandsElement);
    if (bands == nullptr) {
        return;
    }
    // The parsed layout is freed when this function returns, so its element cannot be moved over
    // as it is. The last argument asks for a deep copy, with the bands inside and their
    // attributes.
    xmlNode* copy = xmlDocCopyNode(bands, doc, 1);
    if (copy == nullptr) {
        return;
    }
    // Reached only once the copy exists, so a layout that cannot be used adds no empty element to
    // the file.
    xmlNode* rebar = ChildElementCreated(window, kRebarElement);
    if (xmlNode* stored = ChildElement(rebar, kBandsElement)) {
        // xmlReplaceNode only unlinks the old element, which then belongs to nobody and must be
        // freed here.
        xmlReplaceNode(stored, copy);
        xmlFreeNode(stored);
    } else {
        xmlAddChild(rebar, copy); // the document owns the copy from here
    }
}

// The place of a column goes into the file once the user moved a column; until then the file
// keeps the form older installations read, and a place already written is kept up to date.
void WriteColumnPlace(xmlNode* column, std::size_t index, const Settings& settings) {
    // The second condition matters when the user returns to the built-in order: the file's older
    // places must be overwritten, or the next load would restore them.
    if (settings.columnPosition != kBuiltInColumnPositions ||
        Attribute(column, kColumnPositionAttribute).has_value()) {
        SetAttribute(column, kColumnPositionAttribute, Number(settings.columnPosition[index]));
    }
}

void WriteColumns(xmlNode* params, const Settings& settings) {
    xmlNode* listView = ChildElement(params, kListViewElement);
    if (listView == nullptr) {
        // The widths were read as the built-in ones for every column; keep them all from now on.
        listView = ChildElementCreated(params, kListViewElement);
        for (std::size_t index = 0; index < kColumnCount; ++index) {
            // The read column is left out because ReadColumns would ignore an entry for it.
            if (index != kColumnRead) {
                xmlNode* column = AppendChildElement(listView, kColumnElement);
                SetAttribute(column, kColumnNameAttribute, kColumnNames[index]);
                SetAttribute(column, kColumnWidthAttribute, Number(settings.columnWidth[index]));
                WriteColumnPlace(column, index, settings);
            }
        }
        return;
    }
    // Only the columns the file names are written: a column hidden at start stays unnamed.
    for (xmlNode* column = listView->children; column != nullptr; column = column->next) {
        if (!IsElement(column, kColumnElement)) {
            continue;
        }
        // Unlike ReadColumns, an entry without a name is passed over here instead of raising an
        // error.
        const std::optional<std::string> name = Attribute(column, kColumnNameAttribute);
        for (std::size_t index = 0; index < kColumnCount; ++index) {
            // There is no early exit, and every entry of a repeated name gets the same width, so
            // it does not matter that loading uses the last one.
            if (name && index != kColumnRead && *name == kColumnNames[index]) {
                SetAttribute(column, kColumnWidthAttribute, Number(settings.columnWidth[index]));
                WriteColumnPlace(column, index, settings);
            }
        }
    }
}

} // namespace

// The key must come out the same at load and save. Under a changed prefix or suffix a stored
// password no longer deciphers, and the user has to enter it again.
std::string MailPasswordKey(std::string_view passwordKeyPrefix) {
    std::string key(passwordKeyPrefix);
    key += kMailPasswordKeySuffix;
    return key;
}

// Built like the mail key but with a suffix constant of its own, so the two can differ under one
// prefix.
std::string SyncPasswordKey(std::string_view passwordKeyPrefix) {
    std::string key(passwordKeyPrefix);
    key += kSyncPasswordKeySuffix;
    return key;
}

// This text goes through the same readers as any other file, so it must hold every value that
// ReadColumns and ReadItems require. It has no start element, which ReadStart takes as start
// shown, without automatic update.
std::string BuiltInParamsDocument(std::string_view soundPath) {
    const auto line = [](int tabs, std::string_view text) {
        return std::string(static_cast<std::size_t>(tabs), '\t') + std::string(text) + "\r\n";
    };
    const std::string bands =
        R"(<Bands count="3" rowCount="2">)"
        R"(<Band id="1" data="MenuBar" left="2" top="0" right="808" bottom="21" bandChildMinWidth="193" bandChildIdealWidth="193" chevron="n" text="" fixedBand="n"/>)"
        R"(<Band id="2" data="ToolBar" left="2" top="23" right="202" bottom="56" bandChildMinWidth="94" bandChildIdealWidth="94" chevron="y" text="" fixedBand="n"/>)"
        R"(<Band id="3" data="StyleBar" left="206" top="23" right="808" bottom="56" bandChildMinWidth="313" bandChildIdealWidth="313" chevron="n" text="" fixedBand="n"/>)"
        R"(</Bands>)";
    // The sound path is the only part that varies, and it is escaped because a quote or ampersand
    // in it would make the document unreadable.
    return line(0, R"(<?xml version="1.0"?>)") + line(0, "<Tamsik>") + line(1, "<params>") +
           line(2, R"(<window officestyle="1" toolbars="small">)") +
           line(3, R"(<dimension width="816" height="604"/>)") + line(3, R"(<screencoord x="99" y="113"/>)") +
           line(3, R"(<split horizontal="230" vertical="161"/>)") + line(3, "<rebar>") + line(4, bands) +
           line(3, "</rebar>") + line(2, "</window>") + line(2, "<lview>") +
           line(3, R"(<hcolumn name="Title" width="252"/>)") +
           line(3, R"(<hcolumn name="Date" width="60"/>)") +
           line(3, R"(<hcolumn name="Downloaded" width="81"/>)") +
           line(3, R"(<hcolumn name="Author" width="57"/>)") +
           line(3, R"(<hcolumn name="Category" width="67"/>)") + line(2, "</lview>") + line(2, "<items>") +
           line(3, R"(<read time="3000"/>)") + line(3, R"(<new notify="true">)") +
           line(4, R"(<sound path=")" + EscapeXmlAttribute(soundPath) + R"("/>)") + line(3, "</new>") +
           line(2, "</items>") + line(1, "</params>") + line(0, "</Tamsik>");
}

std::optional<Settings> LoadParams(const std::filesystem::path& paramsFile, std::string_view defaultSoundPath,
                                   std::string_view passwordKeyPrefix) {
    std::error_code ignored;
    // A new file is written and then read like any other, so there is one path to the settings,
    // and a directory that cannot be written shows at once as a failed load.
    if (!std::filesystem::exists(paramsFile, ignored) &&
        !WriteWholeFileForOwner(paramsFile, BuiltInParamsDocument(defaultSoundPath))) {
        return std::nullopt;
    }
    const std::optional<std::string> bytes = ReadWholeFile(paramsFile);
    if (!bytes) {
        return std::nullopt;
    }
    // The document owns every node the readers walk through, so it has to outlive the try block;
    // the settings hold their own strings and numbers.
    const XmlDocPtr doc = ParseXml(*bytes);
    // An error in any section discards the settings filled so far; the caller gets a full set or
    // nothing.
    try {
        xmlNode* params = RequiredChild(RootElement(doc.get(), kRootElement), kParamsElement);
        Settings settings;
        ReadStart(params, settings);
        ReadMails(params, settings, passwordKeyPrefix);
        settings.syncAccount = ReadSync(params, passwordKeyPrefix);
        ReadWindow(doc.get(), params, settings);
        ReadColumns(params, settings);
        ReadItems(params, settings);
        return settings;
    } catch (const ParamsError&) {
        return std::nullopt;
    }
}

bool SaveParams(const std::filesystem::path& paramsFile, const Settings& settings,
                std::string_view passwordKeyPrefix) {
    // Starting from the stored file keeps elements and attributes this code does not know. It also
    // means that saving fails if the file was deleted or damaged since the load, instead of
    // creating a new one.
    const std::optional<std::string> bytes = ReadWholeFile(paramsFile);
    const XmlDocPtr doc = bytes ? ParseXml(*bytes) : nullptr;
    xmlNode* root = RootElement(doc.get(), kRootElement);
    if (root == nullptr) {
        return false;
    }
    xmlNode* params = ChildElementCreated(root, kParamsElement);

    // Written on every save, so from the first save on the mode comes from the file and no longer
    // from the rule for a missing element.
    xmlNode* start = ChildElementCreated(params, kStartElement);
    SetAttribute(start, kStartModeAttribute, settings.startMode);
    SetAttribute(start, kStartUpdateAttribute, settings.autoUpdate ? "1" : "0");

    xmlNode* mails = ChildElementCreated(params, kMailsElement);
    SetAttribute(mails, kSmtpServerAttribute, settings.smtpServer);
    SetAttribute(mails, kSmtpPortAttribute, Number(settings.smtpPort));
    SetAttribute(mails, kFromMailAttribute, settings.fromMail);
    SetAttribute(mails, kFromNameAttribute, settings.fromName);
    // No security is passed as an empty text, which removes the attribute; SecurityFromText reads
    // its absence as none again.
    SetOrRemove(mails, kSmtpSecurityAttribute,
                settings.smtpSecurity == SmtpSecurity::none ? "" : SecurityText(settings.smtpSecurity));
    SetOrRemove(mails, kSmtpUsernameAttribute, settings.smtpUsername);
    SetOrRemove(mails, kSmtpPasswordAttribute,
                EncipherPassword(settings.smtpPassword, MailPasswordKey(passwordKeyPrefix)));
    WriteSync(params, settings.syncAccount, passwordKeyPrefix);

    xmlNode* window = ChildElementCreated(params, kWindowElement);
    SetAttribute(window, kOfficeStyleAttribute, settings.officeStyle ? "1" : "0");
    SetAttribute(window, kToolbarsAttribute, settings.smallToolbars ? kSmallToolbars : kLargeToolbars);
    xmlNode* dimension = ChildElementCreated(window, kDimensionElement);
    SetAttribute(dimension, kWidthAttribute, Number(settings.windowWidth));
    SetAttribute(dimension, kHeightAttribute, Number(settings.windowHeight));
    xmlNode* coordinates = ChildElementCreated(window, kScreenCoordElement);
    SetAttribute(coordinates, kXAttribute, Number(settings.windowX));
    SetAttribute(coordinates, kYAttribute, Number(settings.windowY));
    xmlNode* split = ChildElementCreated(window, kSplitElement);
    SetAttribute(split, kSplitHorizontalAttribute, Number(settings.splitHorizontal));
    SetAttribute(split, kSplitVerticalAttribute, Number(settings.splitVertical));
    // The document is passed along because the copied layout has to be made for the tree that will
    // own it.
    WriteBands(doc.get(), window, settings.rebarLayout);

    WriteColumns(params, settings);

    xmlNode* items = ChildElementCreated(params, kItemsElement);
    SetAttribute(ChildElementCreated(items, kReadElement), kReadTimeAttribute, Number(settings.readTime));
    xmlNode* newItems = ChildElementCreated(items, kNewElement);
    SetAttribute(newItems, kNotifyAttribute, settings.notifyNew ? "true" : "false");
    SetAttribute(newItems, kDesktopNotifyAttribute, settings.desktopNotify ? "1" : "0");
    SetAttribute(ChildElementCreated(newItems, kSoundElement), kSoundPathAttribute, settings.soundPath);

    // An empty result counts as a failure and is caught before writing, so it cannot replace the
    // stored file.
    const std::string saved = SerializeXml(doc.get());
    return !saved.empty() && WriteWholeFileForOwner(paramsFile, saved);
}

// Uses the prefix of a default InstallationSettings. The shorter SaveParams takes the same one, so
// passwords saved by one are readable by the other.
std::optional<Settings> LoadParams(const std::filesystem::path& paramsFile,
                                   std::string_view defaultSoundPath) {
    return LoadParams(paramsFile, defaultSoundPath, InstallationSettings{}.passwordKeyPrefix);
}

// Pair this with the shorter LoadParams; after loading with another prefix, save with that prefix
// too, or the passwords read back empty.
bool SaveParams(const std::filesystem::path& paramsFile, const Settings& settings) {
    return SaveParams(paramsFile, settings, InstallationSettings{}.passwordKeyPrefix);
}

} // namespace tamsik
