// The About box.
#include "app/AboutDlg.h"

#include "app/ProgramIcon.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// VersionLine puts this into the version label as "Version 1.0".
constexpr const char* KIVRA_VERSION = "1.0";

// Adds one plain-text label under layout. PlainText shows the text as written, never as rich text.
// The object name lets findChild find the label by its id.
QLabel* AddText(QWidget* parent, QVBoxLayout* layout, const QString& text, const char* name)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    return label;
}

} // namespace

QString CAboutDlg::VersionLine()
{
    return QStringLiteral("Version %1").arg(QLatin1String(KIVRA_VERSION));
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    // The object name comes from IDD, so it reads "IDD_100".
    setObjectName(QStringLiteral("IDD_%1").arg(IDD));
    setWindowTitle(QStringLiteral("About Kivra for the Dorvik"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("IDR_MAINFRAME"));
    // A 32-pixel icon sits at the top of the row. The text column gets stretch 1 (below), so it
    // takes the row's spare width.
    icon->setPixmap(ProgramIcon(32));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    AddText(this, texts, QStringLiteral("Kivra (for the Dorvik)"), "IDC_NAME");
    AddText(this, texts, VersionLine(), "IDC_VERSION");
    AddText(this, texts, QStringLiteral("Control and data program of the Dorvik Auger electron spectrometer."),
            "IDC_DESCRIPTION");
    row->addLayout(texts, 1);
    layout->addLayout(row);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("IDOK"));
    // OK is the only button, and it ends the dialog through accept. Escape and the window's close
    // button reject it through QDialog itself.
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(box);
}
