/*
 * Checks the requests built for the Google Reader API down to the text that is sent. PercentEncode
 * is tested first, then FormEncode, which joins encoded pairs; the request table then passes each
 * request's query and form through FormEncode and compares the results with literal strings. An
 * error in the encoding therefore shows in the request rows too, and the two smaller tests tell
 * where it lies.
 */
#include "sync/core/GoogleReaderRequests.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sync/core/FormEncoding.h"
#include "sync/core/StreamIds.h"

namespace tamsik {
namespace {

struct EncodingRow {
    const char* text;
    const char* encoded;
};

void PrintTo(const EncodingRow& row, std::ostream* out) {
    *out << '"' << row.text << '"';
}

class AFormValue : public ::testing::TestWithParam<EncodingRow> {};

// The input is taken byte by byte, not character by character: "é" is two bytes in UTF-8 and so
// becomes "%C3%A9". The hex digits are capitals, and the comparison is exact.
TEST_P(AFormValue, KeepsOnlyUnreservedCharactersAndWritesEveryOtherByteAsPercentHex) {
    EXPECT_EQ(PercentEncode(GetParam().text), GetParam().encoded);
}

// The "%" of the last label must itself become "%25", or a reader would take it for the start of
// an escape. The slash is encoded like any other reserved character.
INSTANTIATE_TEST_SUITE_P(
    Values, AFormValue,
    ::testing::Values(EncodingRow{"Tech", "Tech"}, EncodingRow{"a-b.c_d~e", "a-b.c_d~e"},
                      // A space is %20: a "+" in a form would read back as a space.
                      EncodingRow{"Actu & vous", "Actu%20%26%20vous"}, EncodingRow{"1+1=2", "1%2B1%3D2"},
                      EncodingRow{"été", "%C3%A9t%C3%A9"}, EncodingRow{"a/b?c#d", "a%2Fb%3Fc%23d"},
                      EncodingRow{"user/-/label/Nouveau %", "user%2F-%2Flabel%2FNouveau%20%25"},
                      EncodingRow{"", ""}));

// Names may repeat because the API takes lists that way, one "i" for each item, so the fields
// cannot go through a map. An empty value keeps its name and its "=", as in "t=".
TEST(AForm, KeepsItsFieldsInOrderNamesRepeatedIncluded) {
    EXPECT_EQ(FormEncode({{"i", "1"}, {"i", "2"}, {"a", "user/-/state/com.google/read"}, {"t", ""}}),
              "i=1&i=2&a=user%2F-%2Fstate%2Fcom.google%2Fread&t=");
    // No field at all gives an empty text; the request rows without a query or a body rely on it.
    EXPECT_EQ(FormEncode({}), "");
}

// A request as it goes out: its path, its query and its body, encoded.
struct RequestRow {
    const char* name;
    // Holds its query and form as raw pairs; the texts below are what they become once encoded.
    ApiRequest request;
    ApiRequest::Method method;
    // Not to be derived from the method: the contents of items are asked for with a Post, since
    // the ids go in the body, yet their kind is Read.
    ApiRequest::Kind kind;
    std::string path;
    std::string query;
    std::string body;
};

void PrintTo(const RequestRow& row, std::ostream* out) {
    *out << row.name;
}

class ARequest : public ::testing::TestWithParam<RequestRow> {};

// Query and body are compared as whole strings, so the order of the fields counts, and a field too
// many fails as surely as a missing one.
TEST_P(ARequest, SendsTheFieldsTheApiWantsEncodedAsAForm) {
    const RequestRow& row = GetParam();
    EXPECT_EQ(row.request.method, row.method);
    EXPECT_EQ(row.request.kind, row.kind);
    // The path is compared as it stands, without FormEncode: a stream id within it must already be
    // encoded by the function that built the request.
    EXPECT_EQ(row.request.path, row.path);
    EXPECT_EQ(FormEncode(row.request.query), row.query);
    // For a Get row the expected body is "", which also proves that nothing was put in the form by
    // mistake.
    EXPECT_EQ(FormEncode(row.request.form), row.body);
}

using Method = ApiRequest::Method;
using Kind = ApiRequest::Kind;

// The first id needs its leading zeros to fill 16 hex digits (000664127976735e), and 1 needs
// fifteen of them.
const std::vector<ItemId> kTwoIds{ItemId{1798880370258782ULL}, ItemId{1}};
const std::vector<std::string> kRead{std::string(kReadState)};
// The long form of the first id after encoding: each ":" is %3A, the "," is %2C and each "/" is
// %2F. Written out by hand, so that the check does not lean on the encoder it tests.
const std::string kLongFirst = "tag%3Agoogle.com%2C2005%3Areader%2Fitem%2F000664127976735e";
const std::string kLongSecond = "tag%3Agoogle.com%2C2005%3Areader%2Fitem%2F0000000000000001";

// Gives every optional field a value, and a label with spaces and "&" as the stream. Two rows use
// it, once with the stream in the query and once with it in the path.
StreamQuery FullQuery() {
    StreamQuery query;
    query.streamId = LabelStreamId("Actu & vous");
    query.count = 2;
    query.newerThan = 1798880379;
    query.excludeTag = std::string(kReadState);
    query.includeTag = std::string(kStarredState);
    query.continuation = "1798880370258781";
    return query;
}

// What FullQuery adds beside its stream, in the order sent. It begins with "&" because both rows
// join it to fields that come before.
const std::string kFullQueryFields = "&n=2&ot=1798880379&xt=user%2F-%2Fstate%2Fcom.google%2Fread"
                                     "&it=user%2F-%2Fstate%2Fcom.google%2Fstarred&c=1798880370258781";

// A default StreamQuery asks for the reading list with n=1000. In an edit, "a" adds a tag or label
// and "r" removes one, so marking unread is the removal of the read state. An optional left empty
// sends no field: a bare subscription has neither "t" nor "a", and marking all read without an
// instant has no "ts". In the login row the password "p&ss=+ w/rd" must become
// "p%26ss%3D%2B%20w%2Frd", or its "&" would cut the form in two.
INSTANTIATE_TEST_SUITE_P(
    Requests, ARequest,
    ::testing::Values(
        RequestRow{"login", ClientLoginRequest("lé@x.org", "p&ss=+ w/rd"), Method::Post, Kind::Login,
                   "accounts/ClientLogin", "", "Email=l%C3%A9%40x.org&Passwd=p%26ss%3D%2B%20w%2Frd"},
        RequestRow{"token", WriteTokenRequest(), Method::Get, Kind::Read, "reader/api/0/token", "", ""},
        RequestRow{"subscriptions", SubscriptionListRequest(), Method::Get, Kind::Read,
                   "reader/api/0/subscription/list", "output=json", ""},
        RequestRow{"tags", TagListRequest(), Method::Get, Kind::Read, "reader/api/0/tag/list", "output=json",
                   ""},
        RequestRow{"unread counts", UnreadCountRequest(), Method::Get, Kind::Read,
                   "reader/api/0/unread-count", "output=json", ""},
        RequestRow{"ids of the reading list", ItemIdsRequest(StreamQuery{}), Method::Get, Kind::Read,
                   "reader/api/0/stream/items/ids",
                   "output=json&s=user%2F-%2Fstate%2Fcom.google%2Freading-list&n=1000", ""},
        RequestRow{"ids with every field", ItemIdsRequest(FullQuery()), Method::Get, Kind::Read,
                   "reader/api/0/stream/items/ids",
                   "output=json&s=user%2F-%2Flabel%2FActu%20%26%20vous" + kFullQueryFields, ""},
        // The stream goes in the path, encoded whole, slashes included.
        RequestRow{"contents with every field", StreamContentsRequest(FullQuery()), Method::Get, Kind::Read,
                   "reader/api/0/stream/contents/user%2F-%2Flabel%2FActu%20%26%20vous",
                   "output=json" + kFullQueryFields, ""},
        RequestRow{"contents of items", ItemContentsRequest(kTwoIds), Method::Post, Kind::Read,
                   "reader/api/0/stream/items/contents", "output=json",
                   "i=" + kLongFirst + "&i=" + kLongSecond},
        RequestRow{"mark read", EditTagRequest(kTwoIds, kRead, {}), Method::Post, Kind::Write,
                   "reader/api/0/edit-tag", "",
                   "i=" + kLongFirst + "&i=" + kLongSecond + "&a=user%2F-%2Fstate%2Fcom.google%2Fread"},
        RequestRow{"mark unread", EditTagRequest(kTwoIds, {}, kRead), Method::Post, Kind::Write,
                   "reader/api/0/edit-tag", "",
                   "i=" + kLongFirst + "&i=" + kLongSecond + "&r=user%2F-%2Fstate%2Fcom.google%2Fread"},
        RequestRow{
            "subscribe", SubscribeRequest("https://h.example/f?a=1&b=2", "Été + hiver", "Actu & vous"),
            Method::Post, Kind::Write, "reader/api/0/subscription/edit", "",
            "ac=subscribe&s=feed%2Fhttps%3A%2F%2Fh.example%2Ff%3Fa%3D1%26b%3D2&t=%C3%89t%C3%A9%20%2B%20hiver"
            "&a=user%2F-%2Flabel%2FActu%20%26%20vous"},
        RequestRow{"subscribe bare", SubscribeRequest("https://h.example/f", std::nullopt, std::nullopt),
                   Method::Post, Kind::Write, "reader/api/0/subscription/edit", "",
                   "ac=subscribe&s=feed%2Fhttps%3A%2F%2Fh.example%2Ff"},
        RequestRow{"rename and move",
                   EditSubscriptionRequest({"feed/2", "Deux = 2", {"user/-/label/B"}, {"user/-/label/A"}}),
                   Method::Post, Kind::Write, "reader/api/0/subscription/edit", "",
                   "ac=edit&s=feed%2F2&t=Deux%20%3D%202&a=user%2F-%2Flabel%2FB&r=user%2F-%2Flabel%2FA"},
        RequestRow{"unsubscribe", UnsubscribeRequest("feed/2"), Method::Post, Kind::Write,
                   "reader/api/0/subscription/edit", "", "ac=unsubscribe&s=feed%2F2"},
        RequestRow{"mark all read up to", MarkAllAsReadRequest("feed/2", 1798880370290685), Method::Post,
                   Kind::Write, "reader/api/0/mark-all-as-read", "", "s=feed%2F2&ts=1798880370290685"},
        RequestRow{"mark all read", MarkAllAsReadRequest("feed/2", std::nullopt), Method::Post, Kind::Write,
                   "reader/api/0/mark-all-as-read", "", "s=feed%2F2"},
        RequestRow{"rename a label", RenameTagRequest("user/-/label/A b", "user/-/label/C/d"), Method::Post,
                   Kind::Write, "reader/api/0/rename-tag", "",
                   "s=user%2F-%2Flabel%2FA%20b&dest=user%2F-%2Flabel%2FC%2Fd"},
        RequestRow{"delete a label", DisableTagRequest("user/-/label/A b & c"), Method::Post, Kind::Write,
                   "reader/api/0/disable-tag", "", "s=user%2F-%2Flabel%2FA%20b%20%26%20c"}));

} // namespace
} // namespace tamsik
