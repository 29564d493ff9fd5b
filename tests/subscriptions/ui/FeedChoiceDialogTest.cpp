/*
 * Exercises the choice of one feed among those a page announces, both on the list dialog built
 * directly and through ChooseFeedLink, which lists three links, asks a yes/no question about one
 * and opens nothing for none. ChooseFeedLink returns only when its window has been answered, so
 * the tests create an answerer before calling it, and that object acts on the window while the
 * call is blocked. The result is then compared with the link expected, or with nullopt when the
 * user backs out.
 */
#include "subscriptions/ui/FeedChoiceDialog.h"

#include <optional>
#include <vector>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "support/ui/DialogAnswerer.h"
#include "support/ui/MessageBoxAnswerer.h"

using tamsik::ChooseFeedLink;
using tamsik::FeedChoiceDialog;
using tamsik::FeedLink;
using tamsik::test::MessageBoxAnswerer;

namespace {

// Title and address differ in every entry, so a pick from the wrong row can't compare equal to the
// expected one.
const std::vector<FeedLink> kThreeLinks = {{"Billets", "https://site.example/billets.xml"},
                                           {"Commentaires", "https://site.example/commentaires.xml"},
                                           {"RSS", "http://autre.example/rss"}};

// Runs `whileOpen` on the list dialog ChooseFeedLink opens, then closes it if still open.
template <typename WhileOpen>
std::optional<FeedLink> ChooseWhile(const std::vector<FeedLink>& links, WhileOpen whileOpen) {
    // Must exist before the call below, which blocks until the dialog closes; as a named local it
    // lives until that call has returned.
    tamsik::test::DialogAnswerer<FeedChoiceDialog> answerer({whileOpen});
    return ChooseFeedLink(links, nullptr);
}

} // namespace

// Picking one of the feeds an HTML page announces.
class FeedChoiceDialogTest : public QObject {
    Q_OBJECT

private slots:
    void listsTheTitlesInOrderUnderAFrenchCaption() {
        FeedChoiceDialog dialog(kThreeLinks);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Flux proposés par cette page"));
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("lstFlux"));
        QVERIFY(list != nullptr);
        // A failed QCOMPARE leaves the test function, so the item() pointers below are
        // dereferenced only when all three rows exist.
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->item(0)->text(), QStringLiteral("Billets"));
        QCOMPARE(list->item(1)->text(), QStringLiteral("Commentaires"));
        QCOMPARE(list->item(2)->text(), QStringLiteral("RSS"));
        QCOMPARE(list->item(2)->toolTip(), QStringLiteral("http://autre.example/rss"));
        // The first row is current from the start, which is what lets Enter accept without any
        // move.
        QCOMPARE(list->currentRow(), 0);
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("cmdOK"));
        auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("cmdAnnuler"));
        QVERIFY(ok != nullptr && cancel != nullptr);
        QCOMPARE(ok->text(), QStringLiteral("&OK"));
        QVERIFY(ok->isDefault());
        QCOMPARE(cancel->text(), QStringLiteral("A&nnuler"));
    }

    void okPicksTheSelectedRow() {
        const std::optional<FeedLink> picked = ChooseWhile(kThreeLinks, [](FeedChoiceDialog& d) {
            // Row 1 differs from the preselected row 0, so a dialog that ignored the selection
            // would return the wrong link.
            d.lstFlux()->setCurrentRow(1);
            QTest::mouseClick(d.cmdOK(), Qt::LeftButton);
        });
        QCOMPARE(picked, std::optional<FeedLink>(kThreeLinks[1]));
    }

    void enterPicksTheFirstRowWhenNothingWasMoved() {
        // The key goes to the list, not to the OK button, so it has to lead to acceptance from
        // there.
        const std::optional<FeedLink> picked = ChooseWhile(
            kThreeLinks, [](FeedChoiceDialog& d) { QTest::keyClick(d.lstFlux(), Qt::Key_Return); });
        QCOMPARE(picked, std::optional<FeedLink>(kThreeLinks[0]));
    }

    void aDoubleClickPicksTheRowClicked() {
        const std::optional<FeedLink> picked = ChooseWhile(kThreeLinks, [](FeedChoiceDialog& d) {
            QListWidget* list = d.lstFlux();
            // visualItemRect answers in viewport coordinates, so the clicks below are sent to the
            // viewport and not to the list widget itself.
            const QPoint centre = list->visualItemRect(list->item(2)).center();
            // A real double-click: the first click's press and release, then the second.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        });
        QCOMPARE(picked, std::optional<FeedLink>(kThreeLinks[2]));
    }

    void cancelAndEscapePickNothing() {
        const std::optional<FeedLink> cancelled = ChooseWhile(kThreeLinks, [](FeedChoiceDialog& d) {
            // With a row selected, an empty result can come only from cancelling, not from having
            // nothing to return.
            d.lstFlux()->setCurrentRow(2);
            QTest::mouseClick(d.cmdAnnuler(), Qt::LeftButton);
        });
        QCOMPARE(cancelled, std::nullopt);
        const std::optional<FeedLink> escaped = ChooseWhile(
            kThreeLinks, [](FeedChoiceDialog& d) { QTest::keyClick(d.lstFlux(), Qt::Key_Escape); });
        QCOMPARE(escaped, std::nullopt);
    }

    void okIsDisabledWhileNoRowIsSelected() {
        FeedChoiceDialog dialog(kThreeLinks);
        QVERIFY(dialog.cmdOK()->isEnabled());
        // Clears the selection but leaves row 0 current, so this also shows that the button and
        // chosen() follow the selection, not the current row.
        dialog.lstFlux()->clearSelection();
        QVERIFY(!dialog.cmdOK()->isEnabled());
        QCOMPARE(dialog.chosen(), std::nullopt);
        // Moving the current row selects it too, which enables OK again and makes chosen() return
        // link 1.
        dialog.lstFlux()->setCurrentRow(1);
        QVERIFY(dialog.cmdOK()->isEnabled());
        QCOMPARE(dialog.chosen(), std::optional<FeedLink>(kThreeLinks[1]));
    }

    void theQuestionForOneFeedNamesIt() {
        QCOMPARE(tamsik::SingleFeedQuestion(QStringLiteral("Le Café")),
                 QStringLiteral("Cette page propose le flux « Le Café ». Voulez-vous l'ouvrir ?"));
    }

    void oneFeedIsOfferedByAQuestionAndOpenedOnYes() {
        // The tags in the title show, in the text comparison below, that it reaches the box
        // unchanged, neither stripped nor escaped.
        const std::vector<FeedLink> one = {{"Nouvelles <b>fraîches</b>", "https://site.example/n.xml"}};
        MessageBoxAnswerer yes(QMessageBox::Yes);
        QCOMPARE(ChooseFeedLink(one, nullptr), std::optional<FeedLink>(one[0]));
        QCOMPARE(yes.seen().size(), 1);
        QCOMPARE(yes.seen()[0].title, QStringLiteral("Information"));
        QCOMPARE(yes.seen()[0].text,
                 QStringLiteral(
                     "Cette page propose le flux « Nouvelles <b>fraîches</b> ». Voulez-vous l'ouvrir ?"));
    }

    void oneFeedDeclinedWithNoOpensNothing() {
        const std::vector<FeedLink> one = {{"Seul", "https://site.example/seul.xml"}};
        MessageBoxAnswerer no(QMessageBox::No);
        QCOMPARE(ChooseFeedLink(one, nullptr), std::nullopt);
        // One recorded box proves that the empty result came from answering No, not from a
        // question that was never asked.
        QCOMPARE(no.seen().size(), 1);
    }

    void aPageWithoutFeedsAsksNothing() {
        // No box is expected, but if one did open, this would answer and record it instead of
        // leaving the test blocked.
        MessageBoxAnswerer yes(QMessageBox::Yes);
        // A box opened without waiting for its answer would still be the active modal window.
        QCOMPARE(ChooseFeedLink({}, nullptr), std::nullopt);
        QVERIFY(yes.seen().isEmpty());
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }
};

// Widgets need the QApplication that this macro's main creates.
QTEST_MAIN(FeedChoiceDialogTest)
#include "FeedChoiceDialogTest.moc"
