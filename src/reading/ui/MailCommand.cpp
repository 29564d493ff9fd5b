#include "reading/ui/MailCommand.h"

#include "reading/core/MailMessage.h"
#include "reading/ui/ItemList.h"
#include "reading/ui/frmSendMail.h"
#include "subscriptions/core/FeedDocument.h"
#include "support/ui/CommandDispatch.h"
#include "support/ui/CommandKeys.h"

namespace tamsik {
namespace {} // namespace

MailCommand::MailCommand(QWidget& window, CommandDispatch& dispatch, const ItemList& items,
                         const FeedDocument& feed, const MailAccount& account)
    : QObject(&window)
    , m_window(window)
    , m_dispatch(dispatch)
    , m_items(items)
    , m_feed(feed)
    , m_account(account) {
    setObjectName(QStringLiteral("MailCommand"));
    dispatch.on(command::kSendMail, [this] {
        const int index = m_items.currentItemIndex();
        if (index >= 0) {
            SendItemByMail(index);
        }
    });
}

MailCommand::~MailCommand() {
    // The dispatch outlives the command; the button does nothing once the command is gone.
    m_dispatch.on(command::kSendMail, {});
}

void MailCommand::SendItemByMail(int index) {
    frmSendMail dialog(m_account, &m_window);
    dialog.setMessageText(QString::fromStdString(ItemMailText(m_feed, index)));
    dialog.exec();
}

} // namespace tamsik
