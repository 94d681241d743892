/*
 * Builds the about dialog in code: a raised panel with a painted icon beside the product name, the
 * version and the platform line, and an OK button below the panel. The version is the
 * application's own when one is set, and otherwise ZELTRAN_VERSION from the build. The icon is
 * drawn by programPixmap rather than loaded from a file. ShowAboutBox runs the dialog modally and
 * lets it delete itself when it closes.
 */
#include "TAboutBox.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

#ifndef ZELTRAN_VERSION
// Used only when the build defines no version and the application sets none either.
#define ZELTRAN_VERSION "0.0.0"
#endif

namespace zeltran {

TAboutBox::TAboutBox(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                         Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    Panel1->setLineWidth(2);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setPixmap(programPixmap(64));
    ProgramIcon->setFixedSize(64, 64);

    ProductName = new QLabel(QStringLiteral("Zeltran"), Panel1);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    QFont big = ProductName->font();
    // The product name is 1.8 times the label's default point size, in bold.
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    ProductName->setFont(big);

    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QStringLiteral(ZELTRAN_VERSION);
    Version = new QLabel(QStringLiteral("Version %1").arg(version), Panel1);
    Version->setObjectName(QStringLiteral("Version"));

    Comments = new QLabel(QStringLiteral("Linux desktops (X11, Wayland)"), Panel1);
    Comments->setObjectName(QStringLiteral("Comments"));

    auto* text = new QVBoxLayout;
    text->addWidget(ProductName);
    text->addWidget(Version);
    text->addSpacing(12);
    text->addWidget(Comments);
    text->addStretch();
    auto* panelLayout = new QHBoxLayout(Panel1);
    panelLayout->setContentsMargins(14, 14, 24, 14);
    panelLayout->setSpacing(16);
    panelLayout->addWidget(ProgramIcon, 0, Qt::AlignTop);
    panelLayout->addLayout(text, 1);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    OKButton->setAutoDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(Panel1);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);
    // The dialog is fixed at the layout's preferred size and is never narrower than 300 pixels.
    // Its height comes from the layout.
    setFixedSize(sizeHint().expandedTo(QSize(300, 0)));

    // Centres the dialog on the owner's screen, or on its own screen when there is no owner. The
    // available geometry leaves out panels, and rect() already has the fixed size.
    if (const QScreen* scr = owner ? owner->screen() : screen())
        move(scr->availableGeometry().center() - rect().center());
    OKButton->setFocus();
}

void TAboutBox::OKButtonClick() {
    accept();
}

// Paints on a transparent square. The disc's radius, size/2 - 1.5, keeps the 1.5-pixel pen inside
// the square. For size 64: r is 30.5, the rings sit at about 7.6, 15.3 and 22.9, and the spokes
// run every 45 degrees from a quarter radius out to the rim.
QPixmap TAboutBox::programPixmap(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(size / 2.0, size / 2.0);
    const double r = size / 2.0 - 1.5;
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
    p.setBrush(Qt::white);
    p.drawEllipse(c, r, r);
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1.0));
    p.setBrush(Qt::NoBrush);
    for (int ring = 1; ring <= 3; ++ring)
        p.drawEllipse(c, r * ring / 4.0, r * ring / 4.0);
    for (int spoke = 0; spoke < 8; ++spoke) {
        const double a = spoke * std::numbers::pi / 4.0;
        p.drawLine(c + QPointF(r * 0.25 * std::cos(a), r * 0.25 * std::sin(a)),
                   c + QPointF(r * std::cos(a), r * std::sin(a)));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const double letter = r * 0.22;
    // The black square has side 0.22r, about 6.7 pixels for size 64. Its centre is at (c.x +
    // 0.55r, c.y - 0.55r), which lies up and to the right because y grows downwards.
    p.drawRect(
        QRectF(c.x() + r * 0.55 - letter / 2, c.y() - r * 0.55 - letter / 2, letter, letter));
    p.setBrush(QColor(0xC0, 0x00, 0x00));
    // The red centre dot has radius size/20 + 1, which is 4.2 for size 64.
    p.drawEllipse(c, size / 20.0 + 1, size / 20.0 + 1);
    return pm;
}

void ShowAboutBox(QWidget* owner) {
    auto* box = new TAboutBox(owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Closing deletes the box, so it is not touched after exec returns.
    box->exec();
}

} // namespace zeltran
