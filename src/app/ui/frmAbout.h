#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tamsik {

struct InstallationSettings;

// The about box: the maker, the program and its version, our drawing, the credits and three
// links to the maker's pages. It owns its controls; of the installation settings it keeps only
// the three addresses made from them.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    // 5640 x 4815 twips.
    static constexpr QSize kSize{376, 321};

    // Centred on `parent`'s window when there is one.
    explicit frmAbout(const InstallationSettings& installation, QWidget* parent = nullptr);
    ~frmAbout() override;

    QLabel* lblMiseAJour() const { return m_lblMiseAJour; }
    QLabel* lblPageWeb() const { return m_lblPageWeb; }
    QLabel* lblAdresse() const { return m_lblAdresse; }
    QPlainTextEdit* txtCredits() const { return m_txtCredits; }
    QPushButton* cmdOK() const { return m_cmdOK; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* addLabel(const QString& name, const QString& text, const QFont& font, const QRect& place);
    QLabel* addLink(const QString& name, const QString& text, const QUrl& target, const QRect& place);

    QLabel* m_lblMiseAJour = nullptr;
    QLabel* m_lblPageWeb = nullptr;
    QLabel* m_lblAdresse = nullptr;
    QPlainTextEdit* m_txtCredits = nullptr;
    QPushButton* m_cmdOK = nullptr;
};

} // namespace tamsik
