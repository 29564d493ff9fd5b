#pragma once

#include <optional>

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tamsik {

// The credentials typed into the login dialog.
struct Credentials {
    QString username;
    QString password;

    bool operator==(const Credentials&) const = default;
};

// The login dialog shown when an address download is refused for want of credentials. It only
// asks: the opening code stores what it answers and retries the download. It owns its controls
// and keeps what was typed only until it opens again.
class frmAuthentification : public QDialog {
    Q_OBJECT
public:
    // Centred on `owner`'s window each time it opens, when there is one.
    explicit frmAuthentification(QWidget* owner = nullptr);
    ~frmAuthentification() override;

    // Opens modally with both boxes empty: the user name and password on OK, nothing on Cancel
    // (Escape, the close box).
    std::optional<Credentials> ask();

    // What the boxes hold, valid after OK.
    Credentials credentials() const;

    QLineEdit* txtUsername() const { return m_txtUsername; }
    QLineEdit* txtPassword() const { return m_txtPassword; }
    QPushButton* cmdOK() const { return m_cmdOK; }
    QPushButton* cmdAnnuler() const { return m_cmdAnnuler; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_lblMessage = nullptr;
    QLineEdit* m_txtUsername = nullptr;
    QLineEdit* m_txtPassword = nullptr;
    QPushButton* m_cmdOK = nullptr;
    QPushButton* m_cmdAnnuler = nullptr;
};

} // namespace tamsik
