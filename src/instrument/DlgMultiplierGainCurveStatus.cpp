// The progress window of a multiplier gain-curve run.
#include "instrument/DlgMultiplierGainCurveStatus.h"

#include "platform/NumberFormat.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

CDlgMultiplierGainCurveStatus::CDlgMultiplierGainCurveStatus(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("IDD_189"));
    setWindowTitle(QStringLiteral("Acquiring Multiplier Gain Curve..."));
    // Shown, not run: while the run blocks the thread the window takes the one message it
    // lets through per step, and every other window of the program waits, as they do for
    // the sheet it stands in for.
    setWindowModality(Qt::ApplicationModal);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Multiplier Voltage:"), this), 0, 0);
    m_voltage = new QLabel(this);
    m_voltage->setObjectName(QStringLiteral("IDC_2102"));
    m_voltage->setMinimumWidth(60);
    grid->addWidget(m_voltage, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Counts/Sec.:"), this), 1, 0);
    m_counts = new QLabel(this);
    m_counts->setObjectName(QStringLiteral("IDC_2103"));
    grid->addWidget(m_counts, 1, 1);

    auto* cancel = new QPushButton(QStringLiteral("Cancel Acquisition"), this);
    cancel->setObjectName(QStringLiteral("IDCANCEL"));
    connect(cancel, &QPushButton::clicked, this, [this] { m_bCancelled = true; });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
    // The owner is hidden during the run: the window is placed on the owner's screen
    // rather than over the owner.
    if (owner) {
        if (QScreen* screen = owner->screen()) {
            adjustSize();
            move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
        }
    }
    show();
}

CDlgMultiplierGainCurveStatus::~CDlgMultiplierGainCurveStatus() = default;

bool CDlgMultiplierGainCurveStatus::UpdateGainCurveStatus(double voltage, double counts)
{
    // One pass over what is waiting; the run blocks the UI thread otherwise.
    QCoreApplication::processEvents();
    m_voltage->setText(platform::QFormatC("%.0f", voltage));
    m_counts->setText(platform::QFormatC("%.0f", counts));
    return !m_bCancelled;
}

void CDlgMultiplierGainCurveStatus::reject() { m_bCancelled = true; }

void CDlgMultiplierGainCurveStatus::closeEvent(QCloseEvent* event)
{
    m_bCancelled = true;
    event->ignore();
}
