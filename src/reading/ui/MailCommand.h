#pragma once

#include <QObject>

namespace tamsik {

class CommandDispatch;
class FeedDocument;
class ItemList;
class frmPrinc;
struct Settings;

// The browser toolbar's "send_mail" command: mails the item list's current item through the
// dialog frmSendMail, shown modally over the main window. With no current item it does nothing.
//
// A child of the main window that owns nothing but its registration; `dispatch`, `items`, `feed`
// (the feed on display) and `settings` outlive it.
class MailCommand : public QObject {
    Q_OBJECT
public:
    MailCommand(frmPrinc& window, CommandDispatch& dispatch, const ItemList& items, const FeedDocument& feed,
                const Settings& settings);
    ~MailCommand() override;

    // Puts the text of item `index` of the feed on display into the dialog and shows it; the
    // recipient, name and subject boxes start empty.
    void SendItemByMail(int index);

private:
    frmPrinc& m_window;
    CommandDispatch& m_dispatch;
    const ItemList& m_items;
    const FeedDocument& m_feed;
    const Settings& m_settings;
};

} // namespace tamsik
