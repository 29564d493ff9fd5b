#pragma once

#include <functional>

#include <QHash>
#include <QString>

namespace tamsik {

// Where every command of the main window goes, by its key: menu keys ("mnuQuitter"), toolbar
// button keys ("actualiser", "browser_precedent") and pop-up keys ("mnuRafraichir"). Each
// subsystem registers the commands it carries out; a key nobody registered does nothing.
class CommandDispatch {
public:
    using Handler = std::function<void()>;

    // Registers (or replaces) the handler of `key`.
    void on(const QString& key, const Handler& handler) { m_handlers.insert(key, handler); }

    // Runs the handler of `key`; false when there is none.
    bool dispatch(const QString& key) const {
        const auto found = m_handlers.constFind(key);
        if (found == m_handlers.constEnd() || !*found) {
            return false;
        }
        (*found)();
        return true;
    }

    bool handles(const QString& key) const { return m_handlers.contains(key); }

private:
    QHash<QString, Handler> m_handlers;
};

} // namespace tamsik
