/*
 * Checks the French sentence SmtpFailureExplanation builds from a failed libcurl send. Each row
 * pairs an SmtpFailure, holding the result code, server, port, refused command, the server's
 * refusal and libcurl's detail, with the exact text expected. The rows show how those parts
 * combine: the code alone settles some sentences, the refused command or the reply's number
 * settles others, and a refusal from the server follows on a second line.
 */
#include "reading/core/SmtpFailure.h"

#include <ostream>
#include <string>
#include <utility>

#include <curl/curl.h>
#include <gtest/gtest.h>

namespace tamsik {
namespace {

// One row of the table: the failure handed over and the whole text expected, line break included,
// so a change of wording in SmtpFailureExplanation has to be made here as well.
struct FailureRow {
    const char* name;
    SmtpFailure failure;
    const char* explanation;
};

// GoogleTest picks this up by its parameter type and names the row in a failure message instead of
// dumping the struct's bytes.
void PrintTo(const FailureRow& row, std::ostream* out) {
    *out << row.name;
}

// Fills in the server and port shared by nearly all rows, so that a row states just what sets it
// apart. Arguments left out become empty strings, which stand for "no command was refused" and
// "libcurl gave no detail".
SmtpFailure Failure(CURLcode code, std::string refusedCommand = {}, std::string refusal = {},
                    std::string detail = {}) {
    // The values follow the declaration order of SmtpFailure's fields; four of the six are
    // strings, so a swap would still compile.
    return {code, "smtp.example", 587, std::move(refusedCommand), std::move(refusal), std::move(detail)};
}

class AFailedSend : public ::testing::TestWithParam<FailureRow> {};

TEST_P(AFailedSend, IsExplainedInFrenchWithTheServerAndItsRefusal) {
    EXPECT_EQ(SmtpFailureExplanation(GetParam().failure), GetParam().explanation);
}

// Several rows share a code and differ elsewhere. CURLE_SEND_ERROR after MAIL means a login is
// required when the reply starts with 530 but a refused sender when it starts with 553; after RCPT
// it means a refused recipient, and with no command a cut connection. CURLE_URL_MALFORMAT gives
// the general sentence while a server is named, but the "no server" sentence once the name is
// empty, whatever the detail says. Without a detail, the general sentence ends with libcurl's own
// text for the code, "Out of memory".
INSTANTIATE_TEST_SUITE_P(
    Failures, AFailedSend,
    ::testing::Values(
        FailureRow{"resolve_failed", Failure(CURLE_COULDNT_RESOLVE_HOST),
                   "Le serveur SMTP smtp.example est introuvable"},
        FailureRow{"connect_failed", Failure(CURLE_COULDNT_CONNECT),
                   "La connexion au serveur SMTP smtp.example sur le port 587 a échoué"},
        FailureRow{"timed_out", Failure(CURLE_OPERATION_TIMEDOUT),
                   "Le serveur SMTP smtp.example n'a pas répondu à temps"},
        FailureRow{"certificate_not_trusted",
                   Failure(CURLE_PEER_FAILED_VERIFICATION, {}, {},
                           "SSL certificate problem: self-signed certificate"),
                   "Le certificat du serveur SMTP smtp.example n'est pas reconnu : SSL certificate problem: "
                   "self-signed certificate"},
        FailureRow{
            "tls_failed",
            Failure(CURLE_SSL_CONNECT_ERROR, {}, {}, "error:0A00010B:SSL routines::wrong version number"),
            "La connexion chiffrée avec le serveur SMTP smtp.example a échoué : "
            "error:0A00010B:SSL routines::wrong version number"},
        FailureRow{"starttls_not_offered", Failure(CURLE_USE_SSL_FAILED, {}, {}, "STARTTLS not supported."),
                   "Le serveur SMTP smtp.example ne propose pas de connexion chiffrée (STARTTLS)"},
        FailureRow{"login_denied",
                   Failure(CURLE_LOGIN_DENIED, "AUTH", "535 5.7.8 Authentication credentials invalid"),
                   "Le serveur SMTP smtp.example a refusé le nom d'utilisateur ou le mot de passe\n"
                   "Réponse du serveur : 535 5.7.8 Authentication credentials invalid"},
        FailureRow{"no_usable_login", Failure(CURLE_AUTH_ERROR),
                   "Le serveur SMTP smtp.example ne propose aucune méthode d'identification utilisable"},
        FailureRow{"login_required", Failure(CURLE_SEND_ERROR, "MAIL", "530 5.7.0 Authentication required"),
                   "Le serveur SMTP smtp.example demande une identification (nom d'utilisateur et mot de "
                   "passe)\nRéponse du serveur : 530 5.7.0 Authentication required"},
        FailureRow{"sender_refused", Failure(CURLE_SEND_ERROR, "MAIL", "553 5.7.1 Sender address rejected"),
                   "Le serveur SMTP smtp.example a refusé l'adresse de l'expéditeur\n"
                   "Réponse du serveur : 553 5.7.1 Sender address rejected"},
        FailureRow{"recipient_refused", Failure(CURLE_SEND_ERROR, "RCPT", "550 5.1.1 Destinataire inconnu"),
                   "Le serveur SMTP smtp.example a refusé l'adresse du destinataire\n"
                   "Réponse du serveur : 550 5.1.1 Destinataire inconnu"},
        FailureRow{"message_refused", Failure(CURLE_WEIRD_SERVER_REPLY, "DATA", "554 5.6.0 Message refusé"),
                   "Le serveur SMTP smtp.example a refusé le message\nRéponse du serveur : 554 5.6.0 Message "
                   "refusé"},
        FailureRow{"connection_cut", Failure(CURLE_RECV_ERROR),
                   "La connexion au serveur SMTP smtp.example a été interrompue"},
        FailureRow{"send_cut_without_refusal", Failure(CURLE_SEND_ERROR),
                   "La connexion au serveur SMTP smtp.example a été interrompue"},
        FailureRow{"odd_answer", Failure(CURLE_WEIRD_SERVER_REPLY),
                   "Le serveur SMTP smtp.example a envoyé une réponse inattendue"},
        // A refusal of a command the sentence does not name still shows the server's words.
        FailureRow{"refused_greeting", Failure(CURLE_WEIRD_SERVER_REPLY, "EHLO", "421 4.3.2 Service fermé"),
                   "Le serveur SMTP smtp.example a envoyé une réponse inattendue\n"
                   "Réponse du serveur : 421 4.3.2 Service fermé"},
        FailureRow{"cancelled", Failure(CURLE_ABORTED_BY_CALLBACK), "L'envoi a été annulé"},
        // Any other failure keeps libcurl's words after the sentence.
        FailureRow{"other_with_detail", Failure(CURLE_URL_MALFORMAT, {}, {}, "Port number was not a decimal"),
                   "L'envoi par le serveur SMTP smtp.example a échoué : Port number was not a decimal"},
        FailureRow{"other_without_detail", Failure(CURLE_OUT_OF_MEMORY),
                   "L'envoi par le serveur SMTP smtp.example a échoué : Out of memory"},
        FailureRow{"no_server", SmtpFailure{CURLE_URL_MALFORMAT, "", 25, {}, {}, "No host part in the URL"},
                   "Aucun serveur SMTP n'est indiqué dans les options"}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace tamsik
