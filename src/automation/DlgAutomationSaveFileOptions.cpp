// The save-file options window.
#include "automation/DlgAutomationSaveFileOptions.h"

#include "automation/AutomationControl.h"
#include "automation/AutomationEventAcquisition.h"
#include "dialogs/DialogButtons.h"
#include "platform/Prompts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Creates a line edit owned by parent, filled with text and given the object name, so the dialog's
// controls keep their template names.
QLineEdit* Edit(QWidget* parent, const char* name, const QString& text)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

} // namespace

CDlgAutomationSaveFileOptions::CDlgAutomationSaveFileOptions(CAutomationEventAcquisition& event, const QString& folder,
                                                             QWidget* parent)
    : QDialog(parent), m_strFolder(folder), m_event(event)
{
    // The dialog edits its own copy of the options; the event's options are overwritten only in
    // accept, so Cancel leaves the event as it was.
    m_options = event.m_options;
    setObjectName(QStringLiteral("IDD_275"));
    setWindowTitle(QStringLiteral("Automation Save File Options"));

    auto* nameGroup = new QGroupBox(QStringLiteral("Save File Name"), this);
    auto* includeLabel = new QLabel(QStringLiteral("&Include the Following:"), nameGroup);
    m_include = new QTreeWidget(nameGroup);
    m_include->setObjectName(QStringLiteral("IDC_1614"));
    m_include->setHeaderHidden(true);
    m_include->setRootIsDecorated(false);
    includeLabel->setBuddy(m_include);
    // One checkable line per component, in the order of m_components, ticked when that component
    // is included; accept reads the ticks back by these shown names.
    for (const CAutomationSaveFileComponent& component : m_options.m_components) {
        auto* item = new QTreeWidgetItem(m_include, QStringList(SaveFileComponentTypeToName(component.m_nType)));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, component.m_bInclude ? Qt::Checked : Qt::Unchecked);
    }
    m_customerId = Edit(nameGroup, "IDC_1616", m_options.m_strCustomerID);
    m_customerName = Edit(nameGroup, "IDC_1617", m_options.m_strCustomerName);
    m_sampleId = Edit(nameGroup, "IDC_1618", m_options.m_strSampleID);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Customer &ID:"), m_customerId);
    fields->addRow(QStringLiteral("&Customer Name:"), m_customerName);
    fields->addRow(QStringLiteral("&Sample ID:"), m_sampleId);
    auto* nameLayout = new QVBoxLayout(nameGroup);
    nameLayout->addWidget(includeLabel);
    nameLayout->addWidget(m_include);
    nameLayout->addLayout(fields);

    m_applyToAll = new QCheckBox(QStringLiteral("&Apply to all Events in this Schedule"), this);
    m_applyToAll->setObjectName(QStringLiteral("IDC_1301"));

    auto* folderGroup = new QGroupBox(QStringLiteral("Save File &Directory (for all events in this Schedule)"), this);
    // What is typed here is not taken: the folder comes from Browse.
    m_folder = Edit(folderGroup, "IDC_1620", m_strFolder);
    auto* browse = new QPushButton(QStringLiteral("&Browse..."), folderGroup);
    browse->setObjectName(QStringLiteral("IDC_1619"));
    // Not an auto-default button, so Enter in a field goes to OK rather than to Browse.
    browse->setAutoDefault(false);
    auto* folderLayout = new QHBoxLayout(folderGroup);
    folderLayout->addWidget(m_folder);
    folderLayout->addWidget(browse);
    connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(nameGroup);
    layout->addWidget(m_applyToAll);
    layout->addWidget(folderGroup);
    AddOkCancelHelpButtons(*this, *layout);
}

// Opens the folder picker at m_strFolder; m_strFolder and the shown text change at once, not on
// OK.
void CDlgAutomationSaveFileOptions::OnBrowse()
{
    QString folder = m_strFolder;
    // A cancelled picker or an empty choice leaves the folder as it was.
    if (!platform::Prompts().FolderDialog(this, QStringLiteral("Save File Directory"), folder) || folder.isEmpty())
        return;
    // The folder always ends with one "/", e.g. "D:/runs" becomes "D:/runs/" and "D:/runs/" stays
    // as it is, so a file name can be appended directly.
    m_strFolder = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    m_folder->setText(m_strFolder);
}

void CDlgAutomationSaveFileOptions::accept()
{
    // The three texts share the schedule line's comma-separated fields.
    const std::pair<QLineEdit*, const char*> texts[] = {
        {m_customerId, "customer ID"}, {m_customerName, "customer name"}, {m_sampleId, "sample ID"}};
    // All three texts are tested before anything is stored, in the order customer ID, customer
    // name, sample ID; the first refused one names itself in the message, gets the focus with its
    // text selected, and the dialog stays open with m_options and the event unchanged.
    for (const auto& [edit, what] : texts) {
        if (!CAutomationControl::IsStorableScheduleField(edit->text())) {
            platform::AppMessageBoxFormat(this, CAutomationControl::IDS_FIELD_HOLDS_COMMA, QLatin1String(what), QString(),
                                          platform::MB_OK | platform::MB_ICONEXCLAMATION);
            edit->setFocus();
            edit->selectAll();
            return;
        }
    }
    // Each line's tick goes to the component whose name is the line's text, the same name the
    // constructor showed.
    for (int i = 0; i < m_include->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_include->topLevelItem(i);
        m_options.SetComponentInclude(item->text(0), item->checkState(0) == Qt::Checked);
    }
    m_options.m_strCustomerID = m_customerId->text();
    m_options.m_strCustomerName = m_customerName->text();
    m_options.m_strSampleID = m_sampleId->text();
    // Only here does the event receive the edited options.
    m_event.m_options = m_options;
    // Read by the caller after the dialog ends; it stays false when the dialog is cancelled.
    m_bApplyToAll = m_applyToAll->isChecked();
    QDialog::accept();
}
