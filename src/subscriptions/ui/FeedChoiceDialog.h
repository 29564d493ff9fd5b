#pragma once

#include <optional>
#include <vector>

#include <QDialog>
#include <QString>

#include "subscriptions/core/FeedLinks.h"

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace tamsik {

// The list of the feeds an HTML page announces, for the user to pick one. It owns its controls
// and a copy of the links.
class FeedChoiceDialog : public QDialog {
    Q_OBJECT
public:
    FeedChoiceDialog(std::vector<FeedLink> links, QWidget* owner = nullptr);
    ~FeedChoiceDialog() override;

    // The link of the selected row; after OK or a double-click, the one picked.
    std::optional<FeedLink> chosen() const;

    QListWidget* lstFlux() const { return m_lstFlux; }
    QPushButton* cmdOK() const { return m_cmdOK; }
    QPushButton* cmdAnnuler() const { return m_cmdAnnuler; }

private:
    void pick(QListWidgetItem* item);

    std::vector<FeedLink> m_links;
    QListWidget* m_lstFlux = nullptr;
    QPushButton* m_cmdOK = nullptr;
    QPushButton* m_cmdAnnuler = nullptr;
};

// The question asked when a page announces one feed only (title "Information", Yes and No).
inline constexpr const char* kSingleFeedTitle = "Information";
QString SingleFeedQuestion(const QString& title);

// The feed the user opens among those a page announces: the question above for one link, the
// list for several; nothing when there is none or the user declines.
std::optional<FeedLink> ChooseFeedLink(const std::vector<FeedLink>& links, QWidget* owner);

} // namespace tamsik
