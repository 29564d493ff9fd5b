/*
 * Drives the new-items pop-up through a full cycle: an announcement is queued, the window slides
 * up, waits and gives way to the next one, until the queue is empty. timShow moves the slide and
 * timHide ends each announcement; the tests wait for them or fire timHide by hand with Tick to
 * save the five seconds. Sounds are counted by a spy on soundStarted, one per burst, a burst
 * lasting until its queue is empty or Unload is called. Each test gets a new pop-up, but the
 * temporary directory with the sound files is shared by all of them.
 */
#include <memory>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "app/core/Settings.h"
#include "app/ui/frmUpdate.h"

using tamsik::frmUpdate;
using tamsik::Settings;

namespace {

// Where the pop-up must be with a given height: right and bottom edges 13 pixels inside the
// usable desktop's, 167 pixels wide.
QRect ExpectedPlace(int height) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // On a usable area of 1920 x 1040 at the origin, a height of 133 gives x = 1920 - 13 - 167 =
    // 1740 and y = 1040 - 13 - 133 = 894. The area's own x and y count where a taskbar takes the
    // left or top edge.
    return QRect(area.x() + area.width() - 13 - 167, area.y() + area.height() - 13 - height, 167, height);
}

// One tick of a timer, without waiting for its interval.
void Tick(QTimer* timer) {
    // Emits the signal directly, so the connected slots have run when this returns. The timer
    // itself is not touched: it keeps running, with its remaining time unchanged.
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
}

// An ordinary window of the program that holds the keyboard focus, as the main window does.
class FocusedWindow : public QWidget {
public:
    FocusedWindow()
        : edit(new QLineEdit(this)) {
        setWindowTitle(QStringLiteral("Tamsik"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(edit);
        // At the top left, away from the corner where the pop-up appears.
        setGeometry(40, 40, 400, 300);
    }
    QLineEdit* edit;
};

} // namespace

// The new-items pop-up: its text, place and slide, the queue of a burst, its sound and shutdown.
class NotificationPopUpTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QVERIFY(m_files.isValid());
        m_sound = m_files.filePath(QStringLiteral("notify.wav"));
        // The directory outlives the single test, so only the first init() has to copy the file.
        if (!QFile::exists(m_sound)) {
            // Copied out of the resources because the sound is named by a path on disk.
            QVERIFY(QFile::copy(QStringLiteral(":/datadir/notify.wav"), m_sound));
        }
        m_settings = Settings();
        m_settings.notifyNew = true;
        // Later tests change this path after the pop-up is built, and it must follow them.
        m_settings.soundPath = m_sound.toStdString();
        m_popUp = std::make_unique<frmUpdate>(m_settings);
        m_sounds = std::make_unique<QSignalSpy>(m_popUp.get(), &frmUpdate::soundStarted);
    }

    void cleanup() {
        // The spy watches the pop-up, so it goes first.
        m_sounds.reset();
        m_popUp.reset();
    }

    void theAnnouncementNamesTheFeedAndCountsItsNewItems_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        // The wording keeps its plural for a single item.
        QTest::newRow("one item") << "Le Journal du Soir" << 1
                                  << "Mise à jour du flux\r\nLe Journal du Soir\r\n\r\n1 nouveaux messages";
        QTest::newRow("the largest count")
            << "Actualités" << 32767 << "Mise à jour du flux\r\nActualités\r\n\r\n32767 nouveaux messages";
        QTest::newRow("markup in the title")
            << "<b>Pierre & Marie</b>" << 12
            << "Mise à jour du flux\r\n<b>Pierre & Marie</b>\r\n\r\n12 nouveaux messages";
        // An empty title leaves its line empty, so the count stays on the fourth line.
        QTest::newRow("a feed without title")
            << "" << 3 << "Mise à jour du flux\r\n\r\n\r\n3 nouveaux messages";
    }

    void theAnnouncementNamesTheFeedAndCountsItsNewItems() {
        QFETCH(QString, title);
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(frmUpdate::AnnouncementText(title, count), text);

        m_popUp->addMessageToQueue(title, count);
        // The queue holds the text with its \r\n line ends; only the label gets plain \n.
        QCOMPARE(m_popUp->queue(), QStringList{text});
        // The label shows the same lines, the title as it is written.
        QLabel* label = m_popUp->findChild<QLabel*>(QStringLiteral("lblInfos"));
        QCOMPARE(label, m_popUp->lblInfos());
        // With Qt's automatic format a title containing <b> could be drawn as bold text and lose
        // its tags.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        QVERIFY(!label->text().contains(QLatin1Char('\r')));
    }

    void thePopUpIsALightYellowWindowAboveTheOthersLabelledInformations() {
        QCOMPARE(m_popUp->objectName(), QStringLiteral("frmUpdate"));
        QCOMPARE(m_popUp->windowTitle(), QStringLiteral("Informations"));
        QVERIFY(m_popUp->isWindow());
        QVERIFY(m_popUp->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(m_popUp->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        // Building the pop-up does not show it; the first announcement does.
        QVERIFY(!m_popUp->isVisible());

        m_popUp->addMessageToQueue(QStringLiteral("Flux"), 2);
        QVERIFY(QTest::qWaitForWindowExposed(m_popUp.get()));
        const QRect label = m_popUp->lblInfos()->geometry();
        // One pixel stays free on each side for the border: a window of 167 x 27 holds a label of
        // 165 x 25.
        QCOMPARE(label, m_popUp->rect().adjusted(1, 1, -1, -1));
        // grab() renders the widget itself, so windows lying over it on the screen do not disturb
        // the colours.
        const QImage picture = m_popUp->grab().toImage();
        // Below the text, inside the border, and the border itself.
        const QPoint inside(label.right() - 2, label.bottom() - 1);
        QCOMPARE(picture.pixelColor(inside), QColor(255, 255, 192));
        QCOMPARE(picture.pixelColor(0, 0), QColor(Qt::black));
    }

    void theWindowOfTheProgramKeepsTheFocusWhileAnnouncementsShow() {
        FocusedWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.edit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), window.edit);

        m_popUp->addMessageToQueue(QStringLiteral("Premier"), 1);
        // A second announcement is queued so that the tick below has something to show.
        m_popUp->addMessageToQueue(QStringLiteral("Second"), 1);
        QVERIFY(QTest::qWaitForWindowExposed(m_popUp.get()));
        // Lets a late change of activation arrive before the focus is compared.
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::activeWindow(), &window);
        QCOMPARE(QApplication::focusWidget(), window.edit);

        // The next announcement shows the window again.
        Tick(m_popUp->timHide());
        QVERIFY(QTest::qWaitForWindowExposed(m_popUp.get()));
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::activeWindow(), &window);
        QCOMPARE(QApplication::focusWidget(), window.edit);
    }

    void itSlidesUpFromTheBottomRightToItsFullHeightInAboutTwoSecondsWhateverTheTimerStep_data() {
        QTest::addColumn<int>("step");
        QTest::newRow("its own step") << int(frmUpdate::kSlideStep.count());
        QTest::newRow("the 1 ms the form asked for") << 1;
        QTest::newRow("a coarse 100 ms timer") << 100;
    }

    void itSlidesUpFromTheBottomRightToItsFullHeightInAboutTwoSecondsWhateverTheTimerStep() {
        QFETCH(int, step);
        QTimer* timShow = m_popUp->findChild<QTimer*>(QStringLiteral("timShow"));
        QCOMPARE(timShow, m_popUp->timShow());
        timShow->setInterval(step);
        QList<QRect> places;
        // Qt calls slots in the order they were connected, so this one, connected last, records
        // the place after the pop-up has moved. The final comparison with 133 relies on that.
        connect(timShow, &QTimer::timeout, this, [&] { places.append(m_popUp->geometry()); });

        QElapsedTimer clock;
        clock.start();
        m_popUp->addMessageToQueue(QStringLiteral("Flux"), 4);
        QVERIFY(m_popUp->isVisible());
        // The call itself places the window, before the timer has fired once: it starts 27 pixels
        // high.
        QCOMPARE(m_popUp->geometry(), ExpectedPlace(27));
        QVERIFY(timShow->isActive());
        QVERIFY(!m_popUp->timHide()->isActive());

        // Had each step added a fixed amount, a 100 ms step would take ten seconds and more.
        QTRY_VERIFY_WITH_TIMEOUT(m_popUp->timHide()->isActive(), 8000);
        // A lower limit below the two seconds; with the 8 seconds above it leaves room for a slow
        // machine while still catching a jump.
        QVERIFY(clock.elapsed() >= 1500);
        QVERIFY(!timShow->isActive());
        QCOMPARE(m_popUp->geometry(), ExpectedPlace(133));

        int previous = 27;
        int between = 0;
        for (const QRect& place : places) {
            QVERIFY(place.height() >= previous);
            // Each recorded place must fit its own height, so the bottom edge stays put and only
            // the top rises.
            QCOMPARE(place, ExpectedPlace(place.height()));
            // Counts the places strictly between the first and the last height.
            between += place.height() > 27 && place.height() < 133 ? 1 : 0;
            previous = place.height();
        }
        QCOMPARE(previous, 133);
        // It slides rather than jumps.
        QVERIFY2(between >= 5, qPrintable(QString::number(between)));
    }

    void aBurstPlaysOneSoundAndShowsItsAnnouncementsInTheirOrder() {
        QCOMPARE(m_popUp->timHide()->interval(), 5000);
        const QStringList titles{QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie")};
        for (int index = 0; index < titles.size(); ++index) {
            m_popUp->addMessageToQueue(titles.at(index), index + 1);
        }
        // The three calls follow each other without the event loop running, so they belong to one
        // burst.
        QCOMPARE(m_sounds->size(), 1);
        QCOMPARE(m_popUp->notificationSound()->source(), QUrl::fromLocalFile(m_sound));
        QCOMPARE(m_popUp->findChild<QSoundEffect*>(QStringLiteral("sndNotification")),
                 m_popUp->notificationSound());
        // The announcement on show counts too: it stays in the queue until it is hidden.
        QCOMPARE(m_popUp->queue().size(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(m_popUp->timHide()->isActive(), 8000);

        for (int index = 0; index < titles.size(); ++index) {
            QVERIFY(m_popUp->isVisible());
            QCOMPARE(m_popUp->lblInfos()->text(),
                     QStringLiteral("Mise à jour du flux\n%1\n\n%2 nouveaux messages")
                         .arg(titles.at(index))
                         .arg(index + 1));
            QVERIFY(m_popUp->isShowing());
            // Hides the current announcement; the next one, if there is one, is shown before the
            // call returns.
            Tick(m_popUp->timHide());
            if (index + 1 < titles.size()) {
                // The next one starts low again and slides up.
                QCOMPARE(m_popUp->geometry(), ExpectedPlace(27));
                QVERIFY(m_popUp->timShow()->isActive());
            }
        }
        QVERIFY(!m_popUp->isVisible());
        QVERIFY(!m_popUp->isShowing());
        QVERIFY(m_popUp->queue().isEmpty());
        QVERIFY(!m_popUp->timHide()->isActive());
        QCOMPARE(m_sounds->size(), 1);

        // After the burst a new one sounds again, with the sound the options chose meanwhile.
        const QString other = m_files.filePath(QStringLiteral("autre.wav"));
        QVERIFY(QFile::copy(m_sound, other));
        m_settings.soundPath = other.toStdString();
        // The path is read when a burst begins, so the change above needs no new pop-up.
        m_popUp->addMessageToQueue(QStringLiteral("Delta"), 9);
        QCOMPARE(m_sounds->size(), 2);
        QCOMPARE(m_popUp->notificationSound()->source(), QUrl::fromLocalFile(other));
        QVERIFY(m_popUp->isVisible());
        QCOMPARE(m_popUp->queue(), QStringList{frmUpdate::AnnouncementText(QStringLiteral("Delta"), 9)});
    }

    void theAnnouncementsOfABurstKeepTheFiveSecondRhythmOfTheFirst() {
        m_popUp->addMessageToQueue(QStringLiteral("Alpha"), 1);
        m_popUp->addMessageToQueue(QStringLiteral("Bravo"), 1);
        QTRY_VERIFY_WITH_TIMEOUT(m_popUp->timHide()->isActive(), 8000);
        // The five seconds have only just begun, at the end of the first slide.
        QVERIFY(m_popUp->timHide()->remainingTime() > 4000);

        // The first is hidden, the second slides up; the end of its slide leaves the five
        // seconds that began with the first as they are.
        Tick(m_popUp->timHide());
        QVERIFY(m_popUp->timShow()->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!m_popUp->timShow()->isActive(), 8000);
        QCOMPARE(m_popUp->geometry(), ExpectedPlace(133));
        QVERIFY(m_popUp->timHide()->isActive());
        // The second slide takes about two of the five seconds, so some three remain. Had its end
        // started the timer again, nearly 5000 ms would be left.
        QVERIFY2(m_popUp->timHide()->remainingTime() < 4200,
                 qPrintable(QString::number(m_popUp->timHide()->remainingTime())));
    }

    void aBurstTakesAsManyAnnouncementsAsItsKeysCanNumber() {
        // Two more than fit: indexes 0 to 32767 make 32768 announcements, and 32768 and 32769 are
        // dropped. The event loop does not run meanwhile, so none is hidden and no place comes
        // free.
        for (int index = 0; index < 32770; ++index) {
            m_popUp->addMessageToQueue(QString::number(index), 1);
        }
        QCOMPARE(m_popUp->queue().size(), 32768);
        QCOMPARE(m_popUp->queue().last(), frmUpdate::AnnouncementText(QStringLiteral("32767"), 1));
        QCOMPARE(m_sounds->size(), 1);
    }

    void aSoundThatCannotPlayIsSilentAndTheAnnouncementStillShows_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        // `asked` tells whether soundStarted is expected. The text file does exist, so playing is
        // attempted and fails only when its content is read.
        QTest::addColumn<bool>("asked");
        QTest::newRow("no sound chosen") << "" << QByteArray() << false;
        QTest::newRow("a missing file") << "absent.wav" << QByteArray() << false;
        // Resolves to the temporary directory itself.
        QTest::newRow("a directory") << "." << QByteArray() << false;
        QTest::newRow("a file that is no sound")
            << "texte.wav"
            << QByteArray("Ceci n'est pas un son, mais un texte assez long pour un en-tête.\n").repeated(4)
            << true;
    }

    void aSoundThatCannotPlayIsSilentAndTheAnnouncementStillShows() {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(bool, asked);
        // An empty name is kept empty, because filePath would turn it into the path of the
        // directory.
        const QString path = file.isEmpty() ? QString() : m_files.filePath(file);
        if (!content.isEmpty()) {
            // The file is closed at the end of this block, so its content is on disk before the
            // pop-up reads it.
            QFile written(path);
            QVERIFY(written.open(QIODevice::WriteOnly));
            written.write(content);
        }
        m_settings.soundPath = path.toStdString();

        m_popUp->addMessageToQueue(QStringLiteral("Flux"), 1);
        QCOMPARE(m_sounds->size(), asked ? 1 : 0);
        if (asked) {
            // The file is loaded in the background, so the error may come later than the call.
            QTRY_COMPARE(m_popUp->notificationSound()->status(), QSoundEffect::Error);
        }
        QVERIFY(!m_popUp->notificationSound()->isPlaying());
        QVERIFY(m_popUp->isVisible());
        QVERIFY(m_popUp->timShow()->isActive());

        // Once the file is a sound, the next burst reads it again.
        Tick(m_popUp->timHide());
        QVERIFY(!m_popUp->isShowing());
        // With no path or a directory there is no file to replace.
        if (!path.isEmpty() && file != QLatin1String(".")) {
            // QFile::copy does not overwrite, so the old file has to go first.
            QFile::remove(path);
            QVERIFY(QFile::copy(m_sound, path));
            m_popUp->addMessageToQueue(QStringLiteral("Flux"), 1);
            // One more than before: 0 + 1 for the missing file, 1 + 1 for the text file.
            QCOMPARE(m_sounds->size(), asked ? 2 : 1);
            QTRY_VERIFY(m_popUp->notificationSound()->status() != QSoundEffect::Loading);
            // The path is the same as in the failed attempt, so an error remembered from it would
            // show here.
            QVERIFY(m_popUp->notificationSound()->status() != QSoundEffect::Error);
        }
    }

    void unloadingDropsTheWaitingAnnouncementsAndHidesThePopUp() {
        m_popUp->addMessageToQueue(QStringLiteral("Alpha"), 1);
        m_popUp->addMessageToQueue(QStringLiteral("Bravo"), 2);
        m_popUp->addMessageToQueue(QStringLiteral("Charlie"), 3);
        m_popUp->Unload();
        QVERIFY(!m_popUp->isVisible());
        QVERIFY(!m_popUp->isShowing());
        QVERIFY(m_popUp->queue().isEmpty());
        QVERIFY(!m_popUp->timShow()->isActive());
        QVERIFY(!m_popUp->timHide()->isActive());

        // Nothing of the dropped burst comes back; the next announcement is a burst of its own.
        m_popUp->addMessageToQueue(QStringLiteral("Delta"), 4);
        // One sound for Alpha and one for Delta: unloading ended the first burst.
        QCOMPARE(m_sounds->size(), 2);
        QCOMPARE(m_popUp->queue(), QStringList{frmUpdate::AnnouncementText(QStringLiteral("Delta"), 4)});
        // A single tick empties the queue, which shows that Bravo and Charlie are gone.
        Tick(m_popUp->timHide());
        QVERIFY(!m_popUp->isVisible());
        QVERIFY(!m_popUp->isShowing());
    }

    void destroyingThePopUpWhileItSlidesLeavesNothingBehind() {
        m_popUp->addMessageToQueue(QStringLiteral("Alpha"), 1);
        m_popUp->addMessageToQueue(QStringLiteral("Bravo"), 2);
        QVERIFY(QApplication::topLevelWidgets().contains(m_popUp.get()));
        // Kept only to compare addresses; it is not dereferenced once the pop-up is destroyed.
        const QWidget* gone = m_popUp.get();
        // Qt Test calls cleanup() again after the test, which does nothing more, since resetting
        // an empty unique_ptr has no effect.
        cleanup();
        QVERIFY(!QApplication::topLevelWidgets().contains(gone));
        // Runs the event loop for a moment, so that a timer or queued call still aimed at the
        // pop-up would come to light here.
        QTest::qWait(50);
    }

private:
    // Members are destroyed in reverse order: the spy, the pop-up, its settings, and last the
    // directory with the sound files.
    QTemporaryDir m_files;
    QString m_sound;
    Settings m_settings;
    std::unique_ptr<frmUpdate> m_popUp;
    std::unique_ptr<QSignalSpy> m_sounds;
};

QTEST_MAIN(NotificationPopUpTest)
#include "NotificationPopUpTest.moc"
