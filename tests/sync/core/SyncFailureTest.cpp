/*
 * Fixes the exact French wording given for synchronisation failures. Each MessageRow holds a whole
 * SyncFailure and the sentence SyncFailureMessage must return for it. A separate test covers
 * ConnectionTestMessage, which takes a success or a failure and answers a failure with that same
 * sentence.
 */
#include "sync/core/SyncFailure.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "sync/core/SyncOutcome.h"

namespace tamsik {
namespace {

// The rows fill the failure in field order: kind, host, HTTP status, the host a redirect leads to
// and the detail of a failed secure connection. The last two are empty where they play no part.
struct MessageRow {
    SyncFailure failure;
    const char* message;
};

void PrintTo(const MessageRow& row, std::ostream* out) {
    *out << "kind " << static_cast<int>(row.failure.kind);
}

class ASyncFailure : public ::testing::TestWithParam<MessageRow> {};

TEST_P(ASyncFailure, IsExplainedInOneFrenchSentenceThatNamesTheServer) {
    EXPECT_EQ(SyncFailureMessage(GetParam().failure), GetParam().message);
}

using Kind = SyncFailure::Kind;
// The expected sentences spell this host out, so a change here has to be made in them too.
const std::string kHost = "rss.example.org";

// Optional parts appear only where they say something. A connection detail stands in parentheses
// before the full stop, and an empty one takes the parentheses away with it. The status shows for
// Refused, as "erreur 500", and the redirect target for RedirectRefused. The sentence for a wrong
// login does without the host.
INSTANTIATE_TEST_SUITE_P(
    Failures, ASyncFailure,
    ::testing::Values(
        MessageRow{{Kind::WrongLogin, kHost, 0, "", ""},
                   "Synchronisation impossible : identifiant ou mot de passe refusé par le serveur."},
        MessageRow{{Kind::HostNotFound, kHost, 0, "", ""},
                   "Synchronisation impossible : le serveur rss.example.org est introuvable."},
        MessageRow{{Kind::Unreachable, kHost, 0, "", ""},
                   "Synchronisation impossible : le serveur rss.example.org ne répond pas."},
        MessageRow{{Kind::TimedOut, kHost, 0, "", ""},
                   "Synchronisation impossible : le serveur rss.example.org n'a pas répondu à temps."},
        MessageRow{
            {Kind::SecureConnectionFailed, kHost, 0, "", "The certificate is self-signed, and untrusted"},
            "Synchronisation impossible : la connexion chiffrée avec le serveur rss.example.org a échoué "
            "(The certificate is self-signed, and untrusted)."},
        MessageRow{
            {Kind::SecureConnectionFailed, kHost, 0, "", ""},
            "Synchronisation impossible : la connexion chiffrée avec le serveur rss.example.org a échoué."},
        MessageRow{{Kind::UnexpectedAnswer, kHost, 0, "", ""},
                   "Synchronisation impossible : la réponse du serveur rss.example.org n'est pas celle d'un "
                   "serveur Google Reader ; vérifiez l'adresse de l'API."},
        MessageRow{
            {Kind::Refused, kHost, 500, "", ""},
            "Synchronisation impossible : le serveur rss.example.org a refusé la demande (erreur 500)."},
        MessageRow{
            {Kind::RedirectRefused, kHost, 0, "autre.example.net", ""},
            "Synchronisation impossible : le serveur rss.example.org renvoie vers autre.example.net, à qui "
            "l'identifiant et le mot de passe ne sont pas confiés."}));

// Success has a short text of its own, without the "Synchronisation impossible" that opens the
// failures.
TEST(AConnectionTest, SaysItSucceededOrGivesTheFailuresMessage) {
    EXPECT_EQ(ConnectionTestMessage(SyncDone{}), "Connexion réussie");
    EXPECT_EQ(ConnectionTestMessage(SyncFailure{Kind::Unreachable, kHost, 0, "", ""}),
              "Synchronisation impossible : le serveur rss.example.org ne répond pas.");
}

} // namespace
} // namespace tamsik
