// The New File dialog: four radio buttons in the group "Acquisition", OK and Cancel.
#include "app/DlgFileNew.h"

#include "acquisition/AcquisitionTypes.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CDlgFileNew::CDlgFileNew(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("IDD_%1").arg(IDD));
    setWindowTitle(QStringLiteral("New File"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Acquisition"), this);
    auto* radios = new QVBoxLayout(group);
    // The order of this table is the order of the radios from top to bottom.
    const struct {
        int id;
        const char16_t* text;
    } buttons[] = {
        {IDC_SURVEY, u"&Survey"},
        {IDC_MULTIPLEX, u"&Mutliplex"},
        {IDC_DEPTH_PROFILE, u"&Depth Profile"},
        {IDC_ALIGNMENT, u"&Alignment (Peak)"},
    };
    for (const auto& b : buttons) {
        auto* radio = new QRadioButton(QString::fromUtf16(b.text), group);
        // Each radio is named "IDC_" plus its id, for example "IDC_1711" for the survey. Radio
        // finds the buttons by these names alone, so a changed name makes Radio return nullptr.
        radio->setObjectName(QStringLiteral("IDC_%1").arg(b.id));
        radios->addWidget(radio);
    }
    // A depth profile is had by opening or importing one.
    Radio(IDC_DEPTH_PROFILE)->setEnabled(false);
    layout->addWidget(group);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("IDOK"));
    box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("IDCANCEL"));
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
}

QRadioButton* CDlgFileNew::Radio(int id) const
{
    // The result is nullptr when no child has that name. DoModal uses the result without a check,
    // so id must be one of the four radio ids.
    return findChild<QRadioButton*>(QStringLiteral("IDC_%1").arg(id));
}

int CDlgFileNew::RadioForType(int type)
{
    // Every type not listed here, including an unknown one, checks the Survey radio.
    switch (type) {
    case ACQUISITION_TYPE_ALIGNMENT: return IDC_ALIGNMENT;
    case ACQUISITION_TYPE_DEPTH_PROFILE: return IDC_DEPTH_PROFILE;
    case ACQUISITION_TYPE_MULTIPLEX: return IDC_MULTIPLEX;
    default: return IDC_SURVEY;
    }
}

int CDlgFileNew::TypeForRadio(int radio)
{
    switch (radio) {
    case IDC_MULTIPLEX: return ACQUISITION_TYPE_MULTIPLEX;
    case IDC_DEPTH_PROFILE: return ACQUISITION_TYPE_DEPTH_PROFILE;
    case IDC_ALIGNMENT: return ACQUISITION_TYPE_ALIGNMENT;
    default: return ACQUISITION_TYPE_SURVEY;
    }
}

int CDlgFileNew::DoModal()
{
    // Radios in one group box are auto-exclusive, so checking one unchecks the others. If the type
    // is already depth profile, the disabled radio shows checked, and OK keeps that type unless
    // another radio is picked.
    Radio(RadioForType(m_nAcquisitionType))->setChecked(true);
    const int result = exec();
    if (result == QDialog::Accepted) {
        // If no radio is checked, checked stays 0, and TypeForRadio turns 0 into a survey.
        int checked = 0;
        for (int id : {IDC_SURVEY, IDC_MULTIPLEX, IDC_DEPTH_PROFILE, IDC_ALIGNMENT}) {
            if (Radio(id)->isChecked())
                checked = id;
        }
        m_nAcquisitionType = TypeForRadio(checked);
    }
    // On Cancel, m_nAcquisitionType is left as it was, and the rejected result is returned.
    return result;
}
