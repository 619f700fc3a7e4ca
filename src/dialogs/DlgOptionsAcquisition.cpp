// The acquisition options dialog's layout and its check boxes.
#include "dialogs/DlgOptionsAcquisition.h"

#include "dialogs/DialogButtons.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

CDlgOptionsAcquisition::CDlgOptionsAcquisition(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("IDD_249"));
    setWindowTitle(QStringLiteral("Acquisition Options"));

    auto* layout = new QVBoxLayout(this);
    // addBox makes a check box under owner and places it in the given layout. It records the box
    // with a pointer to its bool member, which lets showEvent refill every box from one list.
    auto addBox = [this](QWidget* owner, QVBoxLayout* into, const char* id, const QString& text,
                         bool CDlgOptionsAcquisition::*member) {
        auto* box = new QCheckBox(text, owner);
        box->setObjectName(QLatin1String(id));
        // Qt emits clicked only for a user click (or a call to click()), never for setChecked. So
        // the write-back here runs on user clicks only, and filling the boxes in showEvent writes
        // nothing back. The member changes at once, before OK or Cancel.
        connect(box, &QCheckBox::clicked, this, [this, member](bool on) { this->*member = on; });
        into->addWidget(box);
        m_boxes.push_back({box, member});
    };
    addBox(this, layout, "IDC_1301", QStringLiteral("Prompt to &Save after acquiring (except Alignments)."),
           &CDlgOptionsAcquisition::m_bPromptSave);
    addBox(this, layout, "IDC_1310", QStringLiteral("&Load previous settings for new multiplexes and depth profiles"),
           &CDlgOptionsAcquisition::m_bLoadPreviousSettings);
    // The last three boxes are children of the group and go into the group's own layout. The group
    // is then added as a single widget to the dialog's layout.
    auto* exportGroup = new QGroupBox(QStringLiteral("Export"), this);
    auto* exportLayout = new QVBoxLayout(exportGroup);
    addBox(exportGroup, exportLayout, "IDC_1303",
           QStringLiteral("Automatically Export &acquisition when saving (ASCII text)"),
           &CDlgOptionsAcquisition::m_bExportOnSave);
    addBox(exportGroup, exportLayout, "IDC_1308", QStringLiteral("Export System &Information (ASCII Text)"),
           &CDlgOptionsAcquisition::m_bExportSystemInformation);
    addBox(exportGroup, exportLayout, "IDC_1307", QStringLiteral("Export complete &Gun / System Properties (ASCII text)"),
           &CDlgOptionsAcquisition::m_bExportGunProperties);
    layout->addWidget(exportGroup);
    AddOkCancelHelpButtons(*this, *layout);
}

CDlgOptionsAcquisition::~CDlgOptionsAcquisition() = default;

void CDlgOptionsAcquisition::showEvent(QShowEvent* event)
{
    // This runs on every show, so values the caller sets on the members after construction still
    // appear when the dialog opens.
    for (const Box& b : m_boxes)
        b.box->setChecked(this->*b.member);
    QDialog::showEvent(event);
}
