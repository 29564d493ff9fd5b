#include "app/ui/frmUpdate.h"

#include <QAudioDevice>
#include <QColor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMediaDevices>
#include <QPalette>
#include <QRect>
#include <QScreen>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

#include "app/core/Settings.h"

namespace tamsik {
namespace {

const QColor kLightYellow(255, 255, 192);
const QString kLineBreak = QStringLiteral("\r\n");

ScreenRect UsableDesktop() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return {};
    }
    const QRect area = screen->availableGeometry();
    return ScreenRect{area.x(), area.y(), area.width(), area.height()};
}

QRect ToQRect(const ScreenRect& rect) {
    return QRect(rect.x, rect.y, rect.width, rect.height);
}

} // namespace

frmUpdate::frmUpdate(const Settings& settings)
    // A tool-tip window is one that window systems neither list in a taskbar nor activate: on
    // X11 it bypasses the window manager, so nothing hands it the focus or moves it elsewhere.
    // A tool window, by contrast, is activated on being shown where the no-focus hints are
    // ignored, and takes the keys from the user's typing.
    : QFrame(nullptr,
             Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
    , m_settings(settings) {
    setObjectName(QStringLiteral("frmUpdate"));
    setWindowTitle(QStringLiteral("Informations"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    // Black on light yellow whatever the desktop's colour scheme: a dark theme's light text
    // would vanish on this background.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kLightYellow);
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    setAutoFillBackground(true);
    // Without a title bar, the thin line is what tells the pop-up from the window under it.
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);

    m_lblInfos = new QLabel(this);
    m_lblInfos->setObjectName(QStringLiteral("lblInfos"));
    // Feed titles are shown as they are written, never read as markup.
    m_lblInfos->setTextFormat(Qt::PlainText);
    m_lblInfos->setWordWrap(true);
    m_lblInfos->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lblInfos->setMargin(3);

    m_timShow = new QTimer(this);
    m_timShow->setObjectName(QStringLiteral("timShow"));
    m_timShow->setInterval(kSlideStep);
    connect(m_timShow, &QTimer::timeout, this, &frmUpdate::timShow_Timer);

    m_timHide = new QTimer(this);
    m_timHide->setObjectName(QStringLiteral("timHide"));
    m_timHide->setInterval(kAnnouncementTime);
    connect(m_timHide, &QTimer::timeout, this, &frmUpdate::timHide_Timer);

    m_sndNotification = new QSoundEffect(this);
    m_sndNotification->setObjectName(QStringLiteral("sndNotification"));

    setGeometry(ToQRect(PopUpGeometry(UsableDesktop(), std::chrono::milliseconds::zero())));
}

frmUpdate::~frmUpdate() = default;

QString frmUpdate::AnnouncementText(const QString& title, int count) {
    return QStringLiteral("Mise à jour du flux") + kLineBreak + title + kLineBreak + kLineBreak +
           QString::number(count) + QStringLiteral(" nouveaux messages");
}

void frmUpdate::addMessageToQueue(const QString& title, int count) {
    const QString text = AnnouncementText(title, count);
    if (m_bShowing) {
        if (m_iLastKey < kMaxQueuedPerBurst) {
            ++m_iLastKey;
            m_colQueue.append(text);
        }
        return;
    }
    m_iLastKey = 0;
    m_colQueue = QStringList{text};
    PlayNotificationSound();
    ShowAnnouncement(text);
    m_bShowing = true;
}

void frmUpdate::Unload() {
    m_timShow->stop();
    m_timHide->stop();
    m_sndNotification->stop();
    m_colQueue.clear();
    m_iLastKey = 0;
    m_bShowing = false;
    hide();
}

void frmUpdate::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // Placed by hand: a layout would hold the window at the label's minimum height, taller
    // than the height the slide starts from.
    m_lblInfos->setGeometry(contentsRect());
}

void frmUpdate::ShowAnnouncement(const QString& text) {
    // A label breaks lines at LF; a CR would be drawn as a stray mark.
    m_lblInfos->setText(QString(text).replace(kLineBreak, QStringLiteral("\n")));
    m_workArea = UsableDesktop();
    setGeometry(ToQRect(PopUpGeometry(m_workArea, std::chrono::milliseconds::zero())));
    show();
    m_slideClock.start();
    m_timShow->start();
}

void frmUpdate::timShow_Timer() {
    if (height() >= kPopUpFinalHeight) {
        m_timShow->stop();
        // Already running for the announcements after the first: they keep its rhythm.
        if (!m_timHide->isActive()) {
            m_timHide->start();
        }
        return;
    }
    setGeometry(ToQRect(PopUpGeometry(m_workArea, std::chrono::milliseconds(m_slideClock.elapsed()))));
}

void frmUpdate::timHide_Timer() {
    hide();
    if (!m_colQueue.isEmpty()) {
        m_colQueue.removeFirst();
    }
    if (m_colQueue.isEmpty()) {
        m_bShowing = false;
        m_timHide->stop();
        m_timShow->stop();
        return;
    }
    ShowAnnouncement(m_colQueue.first());
}

void frmUpdate::PlayNotificationSound() {
    const QString path = QString::fromStdString(m_settings.soundPath);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        return;
    }
    // Read again at every burst: the file may have been replaced, or have failed before.
    m_sndNotification->setSource(QUrl());
    m_sndNotification->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    // The output may have changed since the last burst: headphones, a sound server started late.
    m_sndNotification->setAudioDevice(QMediaDevices::defaultAudioOutput());
    m_sndNotification->play();
    emit soundStarted();
}

} // namespace tamsik
