/*
 * Builds the French sentence for a failure from its kind, adding the host, HTTP status, redirect
 * target or TLS detail where the kind calls for it.
 */
#include "sync/core/SyncFailure.h"

namespace tamsik {

std::string SyncFailureMessage(const SyncFailure& failure) {
    const std::string prefix = "Synchronisation impossible : ";
    const std::string server = "le serveur " + failure.host;
    switch (failure.kind) {
    case SyncFailure::Kind::WrongLogin:
        return prefix + "identifiant ou mot de passe refusé par le serveur.";
    case SyncFailure::Kind::HostNotFound:
        return prefix + server + " est introuvable.";
    case SyncFailure::Kind::Unreachable:
        return prefix + server + " ne répond pas.";
    case SyncFailure::Kind::TimedOut:
        return prefix + server + " n'a pas répondu à temps.";
    case SyncFailure::Kind::SecureConnectionFailed:
        // The detail goes in brackets only when there is one, so an empty text leaves no "()"
        // before the full stop.
        return prefix + "la connexion chiffrée avec " + server + " a échoué" +
               (failure.detail.empty() ? std::string() : " (" + failure.detail + ")") + ".";
    case SyncFailure::Kind::UnexpectedAnswer:
        return prefix + "la réponse du serveur " + failure.host +
               " n'est pas celle d'un serveur Google Reader ; vérifiez l'adresse de l'API.";
    case SyncFailure::Kind::Refused:
        return prefix + server + " a refusé la demande (erreur " + std::to_string(failure.httpStatus) + ").";
    case SyncFailure::Kind::RedirectRefused:
        // Without a known target host the sentence falls back on general words and still reads
        // correctly.
        return prefix + server + " renvoie vers " +
               (failure.redirectHost.empty() ? std::string("une autre adresse") : failure.redirectHost) +
               ", à qui l'identifiant et le mot de passe ne sont pas confiés.";
    }
    // Each named kind returns above; this covers a value outside the enumeration and gives every
    // path a return.
    return prefix + server + " a échoué.";
}

} // namespace tamsik
