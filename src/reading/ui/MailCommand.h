#pragma once

#include <QObject>

class QWidget;

namespace tamsik {

class CommandDispatch;
class FeedDocument;
class ItemList;
struct MailAccount;

// The browser toolbar's "send_mail" command: mails the item list's current item through the
// dialog frmSendMail, shown modally over the main window. With no current item it does nothing.
//
// A child of the main window `window` that owns nothing but its registration; `dispatch`, `items`,
// `feed` (the feed on display) and `account` outlive it.
class MailCommand : public QObject {
    Q_OBJECT
public:
    MailCommand(QWidget& window, CommandDispatch& dispatch, const ItemList& items, const FeedDocument& feed,
                const MailAccount& account);
    ~MailCommand() override;

    // Puts the text of item `index` of the feed on display into the dialog and shows it; the
    // recipient, name and subject boxes start empty.
    void SendItemByMail(int index);

private:
    QWidget& m_window;
    CommandDispatch& m_dispatch;
    const ItemList& m_items;
    const FeedDocument& m_feed;
    const MailAccount& m_account;
};

} // namespace tamsik
