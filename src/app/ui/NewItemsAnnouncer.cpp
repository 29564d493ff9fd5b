#include "app/ui/NewItemsAnnouncer.h"

#include "app/core/Settings.h"
#include "app/ui/DesktopNotifications.h"
#include "app/ui/frmUpdate.h"

namespace tamsik {

NewItemsAnnouncer::NewItemsAnnouncer(const Settings& settings, frmUpdate& popUp,
                                     DesktopNotifications& desktop, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_popUp(popUp)
    , m_desktop(desktop) {
    // The sound waits for the service's answer: a refused announcement goes to the pop-up, which
    // plays the sound itself.
    connect(&m_desktop, &DesktopNotifications::notificationShown, this, &NewItemsAnnouncer::SoundForDesktop);
    connect(&m_desktop, &DesktopNotifications::notificationRefused, &m_popUp, &frmUpdate::addMessageToQueue);
}

void NewItemsAnnouncer::Announce(const QString& title, int count) {
    if (m_settings.desktopNotify && m_desktop.isAvailable()) {
        m_desktop.Notify(title, count);
    } else {
        m_popUp.addMessageToQueue(title, count);
    }
}

void NewItemsAnnouncer::SoundForDesktop() {
    if (m_burst.Announce(AnnouncementBurst::Clock::now())) {
        m_popUp.PlayNotificationSound();
    }
}

} // namespace tamsik
