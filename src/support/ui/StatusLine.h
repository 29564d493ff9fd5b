#pragma once

class QLabel;
class QProgressBar;
class QString;

namespace tamsik {

class RepaintThrottle;

// The status bar's text and progress bar, shared by the panes that report on a download or a
// page being loaded. Both widgets belong to the main window, which outlives the panes; so do
// the throttles that hold back their painting through a burst of changes, when given.
class StatusLine {
public:
    StatusLine(QLabel& text, QProgressBar& progress, RepaintThrottle* textPainting = nullptr,
               RepaintThrottle* progressPainting = nullptr)
        : m_text(&text)
        , m_progress(&progress)
        , m_textPainting(textPainting)
        , m_progressPainting(progressPainting) {}

    void setText(const QString& text) const;
    void showProgress() const;
    // `percent` rounded and held between 0 and 100; a value that is not a number changes nothing.
    void setProgress(double percent) const;
    void hideProgress() const;

private:
    void ProgressChanging() const;

    QLabel* m_text;
    QProgressBar* m_progress;
    RepaintThrottle* m_textPainting;
    RepaintThrottle* m_progressPainting;
};

} // namespace tamsik
