#pragma once

#include <QIcon>

namespace tamsik {

// The toolbar pictures, in the order the toolbar buttons refer to them.
enum class ToolbarPicture {
    Refresh,
    Delete,
    Properties,
    AddSubscription,
    Back,
    Forward,
    Stop,
    OpenInSystemBrowser,
    Comments,
    Attachment,
    SendMail,
    OpenFile, // the open-file picture beside the address box
};

// The pictures of the subscription tree, the item list and its header.
enum class ListPicture {
    ItemRow,
    Unread, // kept so that the numbers after it stay what the tree and the list use
    Folder,
    Subscription,
    SubscriptionUpdating,
    TreeRoot,
    UnreadMark,
    ReadMark,
    SortDescending,
    SortAscending,
    SyncAccount, // the synchronisation account's folder
};

// The pictures of the pop-up menus.
enum class MenuPicture {
    Refresh,
    Delete,
    Properties,
    NewFolder,
};

// Our own drawings, from the program's resources. They are SVG, so one picture serves the
// 16-pixel and the 24-pixel toolbars alike.
namespace Pictures {

QIcon toolbar(ToolbarPicture picture);
QIcon list(ListPicture picture);
QIcon menu(MenuPicture picture);
// The window, tray and desktop icon.
QIcon program();

} // namespace Pictures

} // namespace tamsik
