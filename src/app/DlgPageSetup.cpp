// The page setup dialog's layout and fields.
#include "app/DlgPageSetup.h"

#include "dialogs/DialogButtons.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// The fields are public members. showEvent copies them into the controls, and accept copies them
// back.
CDlgPageSetup::CDlgPageSetup(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("IDD_203"));
    setWindowTitle(QStringLiteral("Page Setup"));

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    m_header = new QLineEdit(this);
    m_header->setObjectName(QStringLiteral("IDC_1006"));
    auto* label = new QLabel(QStringLiteral("&Header:"), this);
    label->setBuddy(m_header);
    form->addRow(label, m_header);
    layout->addLayout(form);
    // Adds a check box under the header form and names it with its IDC id.
    auto addBox = [this, layout](const char* id, const QString& text) {
        auto* box = new QCheckBox(text, this);
        box->setObjectName(QLatin1String(id));
        layout->addWidget(box);
        return box;
    };
    // The boxes appear from top to bottom in the order they are added here: time, gun, date, file
    // path, file name.
    m_time = addBox("IDC_1301", QStringLiteral("Show &Time acquisition was acquired"));
    m_gun = addBox("IDC_1302", QStringLiteral("Show &Gun Properties"));
    m_date = addBox("IDC_1303", QStringLiteral("Show &Date acquisition was acquired"));
    m_filePath = addBox("IDC_1304", QStringLiteral("Show File &Path"));
    m_fileName = addBox("IDC_1305", QStringLiteral("Show File &Name"));
    AddOkCancelHelpButtons(*this, *layout);
}

CDlgPageSetup::~CDlgPageSetup() = default;

// The fields are copied into the controls on every show, so values set after construction appear.
// A dialog shown again shows the fields as they were last accepted.
void CDlgPageSetup::showEvent(QShowEvent* event)
{
    m_header->setText(m_strHeader);
    m_time->setChecked(m_bShowTime);
    m_gun->setChecked(m_bShowGunProperties);
    m_date->setChecked(m_bShowDate);
    m_filePath->setChecked(m_bShowFilePath);
    m_fileName->setChecked(m_bShowFileName);
    QDialog::showEvent(event);
}

// Only OK writes the controls back. After Cancel, every field keeps the value it had before the
// dialog was shown.
void CDlgPageSetup::accept()
{
    m_strHeader = m_header->text();
    m_bShowTime = m_time->isChecked();
    m_bShowGunProperties = m_gun->isChecked();
    m_bShowDate = m_date->isChecked();
    m_bShowFilePath = m_filePath->isChecked();
    m_bShowFileName = m_fileName->isChecked();
    // The base accept is called last, once every field has been written back.
    QDialog::accept();
}
