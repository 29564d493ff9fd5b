#pragma once

#include <QObject>
#include <QString>

#include "app/core/AnnouncementBurst.h"

namespace tamsik {

class DesktopNotifications;
class frmUpdate;
struct Settings;

// Where the announcements of feeds with new items go: to the desktop's notifications when the
// settings ask for them and the desktop offers the service, otherwise, or when the service
// refuses one, to the program's pop-up. Announced on the desktop, they play the pop-up's sound
// as the pop-up would, once per burst. The settings, the pop-up and the notifications belong to
// the caller and must outlive it.
class NewItemsAnnouncer : public QObject {
    Q_OBJECT
public:
    NewItemsAnnouncer(const Settings& settings, frmUpdate& popUp, DesktopNotifications& desktop,
                      QObject* parent = nullptr);

    // `count` new items in the feed titled `title`.
    void Announce(const QString& title, int count);

private:
    void SoundForDesktop();

    const Settings& m_settings;
    frmUpdate& m_popUp;
    DesktopNotifications& m_desktop;
    AnnouncementBurst m_burst;
};

} // namespace tamsik
