#include <chrono>

#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include "support/ui/RepaintThrottle.h"
#include "support/ui/StatusLine.h"

using namespace std::chrono_literals;

namespace {

// What each paint of a widget showed: the label's text, or the bar's value and whether it shows.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget& widget)
        : m_widget(widget) {
        widget.installEventFilter(this);
    }
    QStringList painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_widget && event->type() == QEvent::Paint) {
            if (const auto* label = qobject_cast<QLabel*>(&m_widget)) {
                painted << label->text();
            } else if (const auto* bar = qobject_cast<QProgressBar*>(&m_widget)) {
                painted << QString::number(bar->value());
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& m_widget;
};

} // namespace

// The status bar through a run of updates: each text and value is the widget's at once, while
// painting waits for the end of the interval after a change that painted at once.
class StatusLinePaintingTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_bar = new QWidget;
        auto* row = new QHBoxLayout(m_bar);
        m_text = new QLabel(QStringLiteral("Prêt"), m_bar);
        m_progress = new QProgressBar(m_bar);
        m_progress->setRange(0, 100);
        row->addWidget(m_text);
        row->addWidget(m_progress);
        m_textPainting = new tamsik::RepaintThrottle(*m_text, kInterval);
        m_progressPainting = new tamsik::RepaintThrottle(*m_progress, kInterval);
        m_bar->resize(400, 30);
        m_bar->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_bar));
        m_textPaints = new PaintRecorder(*m_text);
        m_progressPaints = new PaintRecorder(*m_progress);
    }
    void cleanup() {
        delete m_textPaints;
        delete m_progressPaints;
        delete m_bar;
    }

    void aBurstOfTextsPaintsItsFirstAtOnceAndItsLastAtTheEnd() {
        const tamsik::StatusLine status(*m_text, *m_progress, m_textPainting, m_progressPainting);
        for (int feed = 1; feed <= 20; ++feed) {
            status.setText(QStringLiteral("Mise à jour de Flux %1").arg(feed));
            QCOMPARE(m_text->text(), QStringLiteral("Mise à jour de Flux %1").arg(feed));
            QCoreApplication::processEvents();
        }
        QCOMPARE(m_textPaints->painted, QStringList{"Mise à jour de Flux 1"});

        QTRY_COMPARE_WITH_TIMEOUT(m_textPaints->painted,
                                  QStringList({"Mise à jour de Flux 1", "Mise à jour de Flux 20"}), 10'000);
    }

    void aChangeAfterAQuietWhilePaintsAtOnce() {
        const tamsik::StatusLine status(*m_text, *m_progress, m_textPainting, m_progressPainting);
        status.setText(QStringLiteral("un"));
        QCoreApplication::processEvents();
        // Nothing came within the interval: it ends without a paint, and the next change shows.
        QTest::qWait(static_cast<int>(kInterval.count()) + 200);
        status.setText(QStringLiteral("deux"));
        QCoreApplication::processEvents();
        QCOMPARE(m_textPaints->painted, QStringList({"un", "deux"}));
    }

    void aChangeInEveryPassOfTheEventLoopStillPaintsOnceAnInterval() {
        const tamsik::StatusLine status(*m_text, *m_progress, m_textPainting, m_progressPainting);
        QElapsedTimer running;
        running.start();
        // A run that changes the text between each two steps of its work, for three intervals: two of their
        // ends at least fall within it.
        for (int step = 0; running.elapsed() < 3 * kInterval.count(); ++step) {
            status.setText(QStringLiteral("Synchronisation : %1 / 500 abonnements").arg(step));
            QCoreApplication::processEvents();
        }
        QVERIFY2(m_textPaints->painted.size() >= 3, qPrintable(m_textPaints->painted.join(" | ")));
    }

    void aDownloadsProgressPaintsAFewTimesWhateverItsSteps() {
        const tamsik::StatusLine status(*m_text, *m_progress, m_textPainting, m_progressPainting);
        for (int percent = 0; percent <= 100; ++percent) {
            status.setProgress(percent);
            QCoreApplication::processEvents();
        }
        QCOMPARE(m_progress->value(), 100);
        QTRY_COMPARE_WITH_TIMEOUT(m_progressPaints->painted.size(), 2, 10'000);
        QCOMPARE(m_progressPaints->painted.last(), QStringLiteral("100"));
    }

private:
    // Long, so that a burst of changes on a slow machine still falls within one interval.
    static constexpr std::chrono::milliseconds kInterval = 1500ms;

    QWidget* m_bar = nullptr;
    QLabel* m_text = nullptr;
    QProgressBar* m_progress = nullptr;
    tamsik::RepaintThrottle* m_textPainting = nullptr;
    tamsik::RepaintThrottle* m_progressPainting = nullptr;
    PaintRecorder* m_textPaints = nullptr;
    PaintRecorder* m_progressPaints = nullptr;
};

QTEST_MAIN(StatusLinePaintingTest)
#include "StatusLinePaintingTest.moc"
