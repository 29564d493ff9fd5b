#pragma once

class QLabel;
class QProgressBar;
class QString;

namespace tamsik {

// The status bar's text and progress bar, shared by the panes that report on a download or a
// page being loaded. Both widgets belong to the main window, which outlives the panes.
class StatusLine {
public:
    StatusLine(QLabel& text, QProgressBar& progress)
        : m_text(&text)
        , m_progress(&progress) {}

    void setText(const QString& text) const;
    void showProgress() const;
    // `percent` rounded and held between 0 and 100; a value that is not a number changes nothing.
    void setProgress(double percent) const;
    void hideProgress() const;

private:
    QLabel* m_text;
    QProgressBar* m_progress;
};

} // namespace tamsik
