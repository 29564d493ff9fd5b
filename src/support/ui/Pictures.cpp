/*
 * Turns picture enumerators into icons drawn from the SVG files in the program's Qt resources.
 * `toolbar`, `list` and `menu` choose a base name by a switch, and `Resource` builds the resource
 * path from it. No icon is kept here: each call constructs its own QIcon.
 */
#include "support/ui/Pictures.h"

#include <QString>

namespace tamsik::Pictures {
namespace {

QIcon Resource(const char* name) {
    // `name` carries neither folder nor extension: "back" gives ":/icons/back.svg". A misspelt
    // name still compiles, and nothing here reports it.
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name)));
}

} // namespace

QIcon toolbar(ToolbarPicture picture) {
    switch (picture) {
    case ToolbarPicture::Refresh:
        return Resource("refresh");
    case ToolbarPicture::Delete:
        return Resource("delete");
    case ToolbarPicture::Properties:
        return Resource("properties");
    case ToolbarPicture::AddSubscription:
        return Resource("add-subscription");
    case ToolbarPicture::Back:
        return Resource("back");
    case ToolbarPicture::Forward:
        return Resource("forward");
    case ToolbarPicture::Stop:
        return Resource("stop");
    case ToolbarPicture::OpenInSystemBrowser:
        return Resource("open-in-browser");
    case ToolbarPicture::Comments:
        return Resource("comments");
    case ToolbarPicture::Attachment:
        return Resource("attachment");
    case ToolbarPicture::SendMail:
        return Resource("send-mail");
    case ToolbarPicture::OpenFile:
        return Resource("open-file");
    }
    // Reached only by a value outside the enumeration, which gets a null icon. Without a `default`
    // case, compilers can warn when a new enumerator is not handled.
    return {};
}

QIcon list(ListPicture picture) {
    switch (picture) {
    case ListPicture::ItemRow:
        return Resource("item");
    case ListPicture::Unread:
        return Resource("item-unread");
    case ListPicture::Folder:
        return Resource("folder");
    case ListPicture::Subscription:
        return Resource("subscription");
    case ListPicture::SubscriptionUpdating:
        return Resource("subscription-updating");
    case ListPicture::TreeRoot:
        return Resource("tree-root");
    case ListPicture::UnreadMark:
        return Resource("unread-mark");
    case ListPicture::ReadMark:
        return Resource("read-mark");
    case ListPicture::SortDescending:
        return Resource("sort-descending");
    case ListPicture::SortAscending:
        return Resource("sort-ascending");
    case ListPicture::SyncAccount:
        return Resource("sync-account");
    }
    return {};
}

QIcon menu(MenuPicture picture) {
    switch (picture) {
    case MenuPicture::Refresh:
        // Shared pictures come through `toolbar`, so a drawing changed there changes in the pop-up
        // menus too; only NewFolder names its own file here.
        return toolbar(ToolbarPicture::Refresh);
    case MenuPicture::Delete:
        return toolbar(ToolbarPicture::Delete);
    case MenuPicture::Properties:
        return toolbar(ToolbarPicture::Properties);
    case MenuPicture::NewFolder:
        return Resource("new-folder");
    }
    return {};
}

QIcon program() {
    return Resource("tamsik");
}

} // namespace tamsik::Pictures
