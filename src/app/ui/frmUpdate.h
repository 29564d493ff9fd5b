#pragma once

#include <chrono>
#include <cstdint>

#include <QElapsedTimer>
#include <QFrame>
#include <QString>
#include <QStringList>

#include "app/core/PopUpSlide.h"

class QLabel;
class QSoundEffect;
class QTimer;

namespace tamsik {

struct Settings;

// The pop-up that announces feeds with new items: a small light-yellow window that slides up at
// the bottom right of the usable desktop, stays above every ordinary window and never takes the
// focus. Announcements that arrive while one is on screen wait and follow in their order; each
// burst, from the first announcement to the emptied queue, plays the notification sound once.
//
// It owns its label, its two timers, the sound and the queue. It has no parent window on purpose:
// window managers hide or minimise owned windows with their owner, and the announcements matter
// most while the main window sits in the tray. `settings` must outlive it; the sound file is read
// from it at every burst, so a sound chosen in the options is the next one heard.
class frmUpdate : public QFrame {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kAnnouncementTime = kPopUpAnnouncementTime;
    // One slide step per screen refresh; the height follows the clock, so the steps only decide
    // how smooth the slide looks.
    static constexpr std::chrono::milliseconds kSlideStep{16};
    // Announcements after the first that one burst takes; later ones are dropped.
    static constexpr std::int16_t kMaxQueuedPerBurst = 32767;

    explicit frmUpdate(const Settings& settings);
    ~frmUpdate() override;

    // "Mise à jour du flux", the title and the count, separated by CR LF as the announcement is
    // kept; the label shows the same lines.
    static QString AnnouncementText(const QString& title, int count);

    // Announces `count` new items in the feed titled `title`: at once, with the sound, when
    // nothing is on screen; otherwise after the announcements already waiting.
    void addMessageToQueue(const QString& title, int count);

    // At shutdown: the waiting announcements are dropped and the pop-up disappears. A later
    // announcement starts a new burst.
    void Unload();

    // The notification sound, as a burst plays it; also for announcements shown elsewhere.
    void PlayNotificationSound();

    // True from the first announcement of a burst until the last one of it is hidden.
    bool isShowing() const { return m_bShowing; }
    // The announcements of the burst not yet hidden, the one on screen first, CR LF kept.
    const QStringList& queue() const { return m_colQueue; }

    QLabel* lblInfos() const { return m_lblInfos; }
    QTimer* timShow() const { return m_timShow; }
    QTimer* timHide() const { return m_timHide; }
    QSoundEffect* notificationSound() const { return m_sndNotification; }

signals:
    // The sound was asked to play: once per burst, announced here or on the desktop, and only
    // when the sound file exists.
    void soundStarted();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void timShow_Timer();
    void timHide_Timer();
    void ShowAnnouncement(const QString& text);

    const Settings& m_settings;
    QLabel* m_lblInfos = nullptr;
    QTimer* m_timShow = nullptr;
    QTimer* m_timHide = nullptr;
    QSoundEffect* m_sndNotification = nullptr;

    bool m_bShowing = false;
    QStringList m_colQueue;
    std::int16_t m_iLastKey = 0; // announcements queued in this burst after the first

    ScreenRect m_workArea;      // where the announcement on screen slides up
    QElapsedTimer m_slideClock; // since the announcement on screen began to slide up
};

} // namespace tamsik
