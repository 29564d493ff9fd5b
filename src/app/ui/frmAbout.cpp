/*
 * Builds a fixed-size about box in which every control sits at a hand-computed pixel position,
 * without layouts. The constructor does all the work: it creates the painted banner first, lays
 * the titles over it, then adds the links, the credits and the button below. A link is an ordinary
 * label that carries its address in a dynamic property; the dialog filters the label's events and
 * passes the address to the desktop when it is clicked. The dialog is the Qt parent of the
 * controls, so they are deleted along with it.
 */
#include "app/ui/frmAbout.h"

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

#include "app/ui/MakerPages.h"
#include "support/core/InstallationSettings.h"
#include "support/core/Version.h"
#include "support/ui/DesktopShell.h"
#include "support/ui/DialogPlacement.h"

namespace tamsik {
namespace {

// Shared key between addLink(), which stores the address under it, and eventFilter(), which reads
// it back. The two must use the same name, or the lookup gives an invalid QVariant and so an empty
// address.
constexpr char kTargetProperty[] = "target";

// Sizes are fractional points such as 8.25, which the integer size argument of QFont's constructor
// cannot take, hence setPointSizeF().
QFont Tahoma(qreal points, bool bold = false) {
    QFont font(QStringLiteral("Tahoma"));
    // Where Tahoma is missing the nearest sans-serif face takes its place.
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// The text is built on the first call and kept until the program ends, so the returned reference
// stays valid for callers.
const QString& CreditsText() {
    static const QString text = QStringLiteral(
        "Tamsik s'appuie sur des bibliothèques libres, que nous remercions ici.\n"
        "\n"
        "Qt, de The Qt Company et de ses contributeurs, sous licence LGPL version 3 : les fenêtres, "
        "les menus, l'icône de la zone de notification, le navigateur intégré (Qt WebEngine) et le "
        "réseau.\n"
        "\n"
        "libxml2, de Daniel Veillard et de ses contributeurs, sous licence MIT : la lecture des flux "
        "RSS, RDF et Atom, des favoris, des réglages et des fichiers OPML, et le nettoyage du HTML "
        "des messages.\n"
        "\n"
        "libcurl, de Daniel Stenberg et de ses contributeurs, sous licence curl : l'envoi des "
        "messages par SMTP.\n"
        "\n"
        "Merci à toutes celles et à tous ceux qui ont essayé les versions de test, signalé des "
        "erreurs, proposé des flux et des idées, et corrigé les textes de l'interface.");
    return text;
}

// The top of the box: the program's picture on the right, dotted rules, coloured bars and
// squares under the titles. Drawn at any scale, without any image file.
class AboutDrawing : public QWidget {
public:
    explicit AboutDrawing(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("picDessin"));
    }

protected:
    // Nothing fills the background here, so the dialog's white shows between the shapes. The
    // picture is drawn first and leaves its own pen and brush in the painter; the rules therefore
    // set their pen afterwards, and the bars and squares use fillRect(), which ignores both.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        drawProgramPicture(painter, QRectF(292, 12, 64, 64));

        // Smoothing suits the rounded picture but would blur the one-pixel dots and the edges of
        // the bars.
        painter.setRenderHint(QPainter::Antialiasing, false);
        QPen dotted(QColor(0x9a, 0xa5, 0xb1), 1, Qt::DotLine);
        painter.setPen(dotted);
        painter.drawLine(14, 92, 362, 92);
        painter.drawLine(14, 96, 362, 96);
        painter.drawLine(280, 10, 280, 88);

        const struct {
            int width;
            QColor colour;
        } bars[] = {
            {128, QColor(0x1c, 0x45, 0x87)}, {64, QColor(0xf2, 0x8c, 0x28)}, {32, QColor(0x4c, 0x9a, 0x2a)}};
        // `left` runs on through both loops. The bars start at 14, 146 and 214, each step being
        // the bar's width plus a gap of 4, and the squares carry on from 250 at 262, 274 and 286.
        // Changing a bar's width moves all that follows it.
        int left = 14;
        for (const auto& bar : bars) {
            painter.fillRect(left, 84, bar.width, 4, bar.colour);
            left += bar.width + 4;
        }
        const QColor squares[] = {QColor(0xd9, 0x3f, 0x3f), QColor(0xf2, 0xc1, 0x2e),
                                  QColor(0x4c, 0x9a, 0x2a), QColor(0x2a, 0x5d, 0xb0)};
        for (const QColor& square : squares) {
            painter.fillRect(left, 82, 8, 8, square);
            left += 12;
        }
    }

private:
    // An orange tile with the reader's sign: a dot and two quarter rings.
    static void drawProgramPicture(QPainter& painter, const QRectF& tile) {
        QLinearGradient shade(tile.topLeft(), tile.bottomRight());
        shade.setColorAt(0, QColor(0xf7, 0xa8, 0x4a));
        shade.setColorAt(1, QColor(0xd9, 0x6a, 0x0b));
        painter.setPen(QPen(QColor(0xb8, 0x58, 0x08), 1));
        painter.setBrush(shade);
        painter.drawRoundedRect(tile, 10, 10);

        // The sign is measured in eighths of the tile, so it scales with it. For the 64-pixel tile
        // at (292, 12) a unit is 8 and the dot's centre lies at (308, 60), two units in from the
        // left and bottom edges.
        const qreal unit = tile.width() / 8;
        const QPointF origin(tile.left() + 2 * unit, tile.bottom() - 2 * unit);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(origin, 0.7 * unit, 0.7 * unit);
        QPen ring(Qt::white, 0.9 * unit, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(ring);
        painter.setBrush(Qt::NoBrush);
        // Both rings share the dot's centre, with radii of 19.2 and 33.6 for a unit of 8.
        // drawArc() takes sixteenths of a degree, counted anticlockwise from three o'clock, so 0
        // to 90 * 16 is the upper right quarter.
        for (const qreal radius : {2.4 * unit, 4.2 * unit}) {
            painter.drawArc(QRectF(origin.x() - radius, origin.y() - radius, 2 * radius, 2 * radius), 0,
                            90 * 16);
        }
    }
};

} // namespace

// CustomizeWindowHint switches off the default title bar buttons, so just the title and the close
// button named here are asked for. The layout keeps a margin of 14 on both sides: the rule and the
// credits end at 14 + 348 = 362, as does the button at 282 + 80, in a window 376 wide.
frmAbout::frmAbout(const InstallationSettings& installation, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("À propos"));
    setFixedSize(kSize);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    // Siblings stack in the order they are created, so the drawing must come before the title
    // labels, which share its area; created later, it would paint over them.
    auto* drawing = new AboutDrawing(this);
    drawing->setGeometry(0, 0, kSize.width(), 104);

    const QFont productFont = Tahoma(27.75, true);
    // The name is measured because the font may be a substitute with other widths. If it came to
    // 130 pixels, the name's label would be 138 wide and the short version would start at 12 + 130
    // + 12 = 154.
    const int productWidth = QFontMetrics(productFont).horizontalAdvance(QStringLiteral("Tamsik"));
    addLabel(QStringLiteral("lblEditeur"), QStringLiteral("Orvek"), Tahoma(18), QRect(14, 4, 200, 32));
    addLabel(QStringLiteral("lblProduit"), QStringLiteral("Tamsik"), productFont,
             QRect(12, 30, productWidth + 8, 50));
    addLabel(QStringLiteral("lblVersionCourte"),
             QStringLiteral("v") +
                 QString::fromLatin1(kShortVersion.data(), static_cast<qsizetype>(kShortVersion.size())),
             Tahoma(15.75), QRect(12 + productWidth + 12, 46, 80, 30));

    addLabel(QStringLiteral("lblVersion"),
             QStringLiteral("Version: ") +
                 QString::fromLatin1(kVersion.data(), static_cast<qsizetype>(kVersion.size())),
             Tahoma(8.25), QRect(14, 108, 240, 16));
    m_lblMiseAJour =
        addLink(QStringLiteral("lblMiseAJour"), QStringLiteral("Information de mise à jour"),
                MakerPageAddress(installation, MakerPage::UpdateInformation), QRect(14, 126, 240, 16));
    auto* rule = new QFrame(this);
    rule->setObjectName(QStringLiteral("linSeparation"));
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setGeometry(14, 146, 348, 4);
    m_lblPageWeb = addLink(QStringLiteral("lblPageWeb"), QStringLiteral("Page web de Tamsik"),
                           MakerPageAddress(installation, MakerPage::Product), QRect(14, 156, 240, 16));

    m_txtCredits = new QPlainTextEdit(this);
    m_txtCredits->setObjectName(QStringLiteral("txtCredits"));
    m_txtCredits->setReadOnly(true);
    m_txtCredits->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtCredits->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_txtCredits->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_txtCredits->setFont(Tahoma(8.25));
    m_txtCredits->setPlainText(CreditsText());
    m_txtCredits->setGeometry(14, 176, 348, 100);

    const QUrl home = MakerPageAddress(installation, MakerPage::Home);
    m_lblAdresse = addLink(QStringLiteral("lblAdresse"), home.toString(), home, QRect(14, 290, 260, 16));

    m_cmdOK = new QPushButton(QStringLiteral("OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setDefault(true);
    m_cmdOK->setGeometry(282, 284, 80, 26);
    // Enter presses the default button; Escape rejects, which closes the box as well.
    connect(m_cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    // Without this the keyboard could start in the credits box, which was created earlier and so
    // comes first in the tab order.
    m_cmdOK->setFocus();

    // Done last, when the size is already fixed and can be used for centring.
    CentreOnOwner(*this);
}

frmAbout::~frmAbout() = default;

QLabel* frmAbout::addLabel(const QString& name, const QString& text, const QFont& font, const QRect& place) {
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    label->setFont(font);
    label->setGeometry(place);
    return label;
}

// Of `place`, the position and height are kept; the width is replaced by that of the text. The
// measuring uses the same underlined font as the label, so a change of font must reach both.
QLabel* frmAbout::addLink(const QString& name, const QString& text, const QUrl& target, const QRect& place) {
    QFont font = Tahoma(8.25);
    font.setUnderline(true);
    QLabel* link = addLabel(name, text, font, place);
    QPalette blue = link->palette();
    blue.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0xcc));
    link->setPalette(blue);
    link->setCursor(Qt::PointingHandCursor);
    link->setProperty(kTargetProperty, target);
    // Only the words are the link, not the empty rest of the line.
    link->setFixedWidth(QFontMetrics(font).horizontalAdvance(text) + 2);
    // A QLabel has no clicked signal, so the dialog watches its mouse events instead.
    link->installEventFilter(this);
    return link;
}

// Acts on release, not press. Qt keeps sending mouse events to the widget where the button went
// down, so a user who drags off the link before letting go gets a position outside its rectangle
// and nothing opens. A handled release returns true and goes no further; every other event takes
// the normal path.
bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* release = static_cast<QMouseEvent*>(event);
        const auto* link = qobject_cast<QLabel*>(watched);
        if (link != nullptr && release->button() == Qt::LeftButton && link->rect().contains(release->pos())) {
            OpenWithShell(link->property(kTargetProperty).toUrl());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tamsik
