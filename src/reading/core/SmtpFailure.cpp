/*
 * Turns a failed send into a French explanation for the user. The sentence comes from the first
 * cause that applies: no server configured, then a command the server refused, then libcurl's
 * result code. The server's own refusal, when there is one, follows on a second line whichever
 * sentence was chosen.
 */
#include "reading/core/SmtpFailure.h"

namespace tamsik {
namespace {

// The sentence for a command the server refused; empty for one that says nothing to the user.
std::string RefusedCommandSentence(const SmtpFailure& failure, const std::string& server) {
    // 530 is the server's way of saying that it wants a login before anything else.
    if (failure.refusal.starts_with("530")) {
        // This comes before the tests on the command because a server may give this answer to
        // MAIL, and the sender's address would then be blamed for a missing login.
        return "Le serveur SMTP " + server +
               " demande une identification (nom d'utilisateur et mot de passe)";
    }
    if (failure.refusedCommand == "MAIL") {
        return "Le serveur SMTP " + server + " a refusé l'adresse de l'expéditeur";
    }
    if (failure.refusedCommand == "RCPT") {
        return "Le serveur SMTP " + server + " a refusé l'adresse du destinataire";
    }
    if (failure.refusedCommand == "DATA") {
        return "Le serveur SMTP " + server + " a refusé le message";
    }
    // Refusals of other commands, such as AUTH or STARTTLS, end here; the empty text sends
    // Sentence on to libcurl's code, which describes them better.
    return {};
}

std::string WithDetail(std::string sentence, const std::string& detail) {
    return detail.empty() ? sentence : sentence + " : " + detail;
}

std::string Sentence(const SmtpFailure& failure) {
    const std::string& server = failure.host;
    // Checked first because the later sentences name the server.
    if (server.empty()) {
        return "Aucun serveur SMTP n'est indiqué dans les options";
    }
    // A refusal goes before the result code since it tells which part of the message was rejected,
    // where the code is more general.
    if (const std::string refused = RefusedCommandSentence(failure, server); !refused.empty()) {
        return refused;
    }
    switch (failure.code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return "Le serveur SMTP " + server + " est introuvable";
    case CURLE_COULDNT_CONNECT:
        return "La connexion au serveur SMTP " + server + " sur le port " + std::to_string(failure.port) +
               " a échoué";
    case CURLE_OPERATION_TIMEDOUT:
        return "Le serveur SMTP " + server + " n'a pas répondu à temps";
    case CURLE_PEER_FAILED_VERIFICATION:
        return WithDetail("Le certificat du serveur SMTP " + server + " n'est pas reconnu", failure.detail);
    case CURLE_SSL_CONNECT_ERROR:
        return WithDetail("La connexion chiffrée avec le serveur SMTP " + server + " a échoué",
                          failure.detail);
    case CURLE_USE_SSL_FAILED:
        return "Le serveur SMTP " + server + " ne propose pas de connexion chiffrée (STARTTLS)";
    case CURLE_LOGIN_DENIED:
        return "Le serveur SMTP " + server + " a refusé le nom d'utilisateur ou le mot de passe";
    case CURLE_AUTH_ERROR:
        return "Le serveur SMTP " + server + " ne propose aucune méthode d'identification utilisable";
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return "La connexion au serveur SMTP " + server + " a été interrompue";
    case CURLE_WEIRD_SERVER_REPLY:
        return "Le serveur SMTP " + server + " a envoyé une réponse inattendue";
    // SmtpClient's progress callback returns 1 after cancel(), and libcurl then ends the transfer
    // with this code.
    case CURLE_ABORTED_BY_CALLBACK:
        return "L'envoi a été annulé";
    default:
        break;
    }
    // Codes without a sentence of their own always get a detail: libcurl's error text, or its
    // general description of the code when that text is empty, as when no handle could be created.
    return WithDetail("L'envoi par le serveur SMTP " + server + " a échoué",
                      failure.detail.empty() ? std::string(curl_easy_strerror(failure.code))
                                             : failure.detail);
}

} // namespace

std::string SmtpFailureExplanation(const SmtpFailure& failure) {
    std::string explanation = Sentence(failure);
    if (!failure.refusal.empty()) {
        // A refused RCPT with "550 No such user" gives the sentence about the recipient's address,
        // then "Réponse du serveur : 550 No such user" on the next line.
        explanation += "\nRéponse du serveur : " + failure.refusal;
    }
    return explanation;
}

} // namespace tamsik
