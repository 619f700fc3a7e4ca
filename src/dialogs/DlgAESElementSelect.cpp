// The element table dialog: its layout, the list of the table's records, and the
// buttons that add, edit and remove records, change the table and end the dialog.
#include "dialogs/DlgAESElementSelect.h"

#include "acquisition/ElementTable.h"
#include "dialogs/DialogButtons.h"
#include "dialogs/DlgAESElementEdit.h"
#include "dialogs/ElementListBox.h"
#include "platform/Prompts.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Where the columns of a line start (pixels): Peak, DiffPeak, Lower, Upper, Sens., Comment.
const std::vector<int> kTabStops = {80, 130, 180, 230, 280, 330};

} // namespace

// With an empty initial name no line is preselected.
CDlgAESElementSelect::CDlgAESElementSelect(QWidget* parent) : CDlgAESElementSelect(QString(), parent) {}

CDlgAESElementSelect::CDlgAESElementSelect(const QString& initialName, QWidget* parent)
    : CDlgElementSelect(IDD, parent), m_strInitialName(initialName)
{
    setObjectName(QStringLiteral("IDD_169"));
    setWindowTitle(QStringLiteral("Select Element"));

    auto* elementBox = new QGroupBox(QStringLiteral("&Element (Select one or more)"), this);
    auto* elementLayout = new QVBoxLayout(elementBox);
    // m_list comes from the base class and is moved into the group box here.
    m_list->setParent(elementBox);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->SetTabStops(kTabStops);
    // Wide enough for the last tab stop plus 200 pixels for the comment: 330 + 200 = 530.
    m_list->setMinimumWidth(kTabStops.back() + 200);
    // Seven titles for the seven fields LineOf writes; the third, under the differentiated peak,
    // is blank since "Peak\n(Dif. Pk.)" covers both.
    elementLayout->addWidget(m_list->CreateHeader({QStringLiteral("Name"), QStringLiteral("Peak\n(Dif. Pk.)"),
                                                   QString(), QStringLiteral("Lower"), QStringLiteral("Upper"),
                                                   QStringLiteral("Sens."), QStringLiteral("Comment")},
                                                  elementBox));
    elementLayout->addWidget(m_list);

    auto* newElement = MakeDialogButton("&New Element...", "IDC_1904", this);
    m_edit = MakeDialogButton("&Edit...", "IDC_1907", this);
    m_remove = MakeDialogButton("&Remove", "IDC_1910", this);
    auto* selectTable = MakeDialogButton("&Select Table...", "IDC_1692", this);
    auto* defaultTable = MakeDialogButton("&Default Table", "IDC_1693", this);
    m_edit->setEnabled(false);
    m_remove->setEnabled(false);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {newElement, m_edit, m_remove, selectTable, defaultTable})
        buttons->addWidget(button);
    buttons->addStretch();

    m_tableLine = new QLabel(QStringLiteral("Table:"), this);
    m_tableLine->setObjectName(QStringLiteral("IDC_1695"));

    auto* columns = new QHBoxLayout;
    columns->addWidget(elementBox, 1);
    columns->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(m_tableLine);
    AddOkCancelHelpButtons(*this, *layout);

    connect(newElement, &QPushButton::clicked, this, &CDlgAESElementSelect::OnNewElement);
    connect(m_edit, &QPushButton::clicked, this, &CDlgAESElementSelect::OnEdit);
    connect(m_remove, &QPushButton::clicked, this, &CDlgAESElementSelect::OnRemove);
    connect(selectTable, &QPushButton::clicked, this, &CDlgAESElementSelect::OnSelectTable);
    connect(defaultTable, &QPushButton::clicked, this, &CDlgAESElementSelect::OnDefaultTable);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &CDlgAESElementSelect::UpdateButtons);
    // A double click on a line edits it.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { OnEdit(); });
}

CDlgAESElementSelect::~CDlgAESElementSelect() = default;

// With a table already made this only reports whether it is loaded and does not refill the list; a
// new table that fails to load returns false with the list empty.
bool CDlgAESElementSelect::OnInitDialog()
{
    if (m_pElementTable)
        return m_pElementTable->IsLoaded();
    m_pElementTable = std::make_unique<CElementTable>();
    if (!m_pElementTable->IsLoaded())
        return false;
    FillList();
    return true;
}

// A table that cannot be loaded ends the dialog as rejected without showing it.
int CDlgAESElementSelect::exec()
{
    if (!OnInitDialog()) {
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return CDlgElementSelect::exec();
}

// Tab-separated name, peak, diff. peak, lower, upper, sens3 and comment; field 0 is the name,
// which FieldOf reads back to find the record.
QString CDlgAESElementSelect::LineOf(const ElementRecord& record)
{
    return QStringList{record.name,        record.peak,  record.diffPeak, record.lowerEnergy,
                       record.upperEnergy, record.sens3, record.comment}
        .join(QLatin1Char('\t'));
}

void CDlgAESElementSelect::FillList()
{
    // Lines are inserted sorted, so the row order need not follow the table's record order.
    m_list->clear();
    for (const auto& record : m_pElementTable->Records())
        m_list->AddSortedLine(LineOf(*record));
    m_nCount = m_list->count();
    // The line of the initial name is the one whose name is exactly it.
    if (!m_strInitialName.isEmpty() && m_pElementTable->FindByName(m_strInitialName)) {
        const int row = m_list->FindLineByField(0, m_strInitialName);
        if (row >= 0) {
            m_list->item(row)->setSelected(true);
            // NoUpdate makes the line current without changing the selection set just above.
            m_list->setCurrentRow(row, QItemSelectionModel::NoUpdate);
        }
    }
    const QString name = m_pElementTable->GetFileName();
    // The default table shows as "Table File: Default (name)", any other as "Table File: name".
    m_tableLine->setText(name == QLatin1String(CElementTable::DEFAULT_FILE_NAME)
                             ? QStringLiteral("Table File: Default (") + name + QLatin1Char(')')
                             : QStringLiteral("Table File: ") + name);
    UpdateButtons();
}

void CDlgAESElementSelect::UpdateButtons()
{
    // Edit and Remove are enabled only while at least one line is selected.
    const bool selected = !m_list->SelectedRows().empty();
    m_edit->setEnabled(selected);
    m_remove->setEnabled(selected);
}

void CDlgAESElementSelect::OnEdit()
{
    // Before OnInitDialog has made the table nothing happens.
    if (!m_pElementTable)
        return;
    const std::vector<int> selected = m_list->SelectedRows();
    if (selected.empty())
        return;
    // The focused line when it is selected, else the first selected line.
    int row = m_list->currentRow();
    if (row < 0 || !m_list->item(row)->isSelected())
        row = selected.front();
    // The record is found by the line's first field; a line with no matching record is left alone.
    ElementRecord* record = m_pElementTable->FindByName(CElementListBox::FieldOf(m_list->item(row)->text(), 0));
    if (!record)
        return;

    CDlgAESElementEdit edit(this);
    edit.SetTexts(*record);
    edit.m_bEditExisting = true;
    if (edit.exec() != QDialog::Accepted)
        return;

    // The old line is dropped and a fresh one added in sorted place because its text changed; the
    // count stays the same.
    m_bModified = true;
    delete m_list->takeItem(row);
    edit.CopyTextsTo(*record);
    m_list->AddSortedLine(LineOf(*record));
    // The line now at the old place is selected.
    if (QListWidgetItem* item = m_list->item(std::min(row, m_list->count() - 1)))
        item->setSelected(true);
    UpdateButtons();
}

void CDlgAESElementSelect::OnNewElement()
{
    if (!m_pElementTable)
        return;
    CDlgAESElementEdit edit(this);
    // A new record starts with 0.5 eV per step and 10 sweeps.
    edit.m_strEVPerStep = QStringLiteral("0.5");
    edit.m_strSweeps = QStringLiteral("10");
    if (edit.exec() != QDialog::Accepted)
        return;

    m_bModified = true;
    bool existed = false;
    // FindOrAdd gives the record of that name, existing or new; existed says which.
    ElementRecord* record = m_pElementTable->FindOrAdd(edit.m_strName, &existed);
    if (existed) {
        if (platform::AppMessageBoxFormat(this, IDS_REPLACE_ELEMENT, edit.m_strName, QString(),
                                          platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
            return;
        // The line of exactly this name goes, not one whose name only begins like it.
        const int row = m_list->FindLineByField(0, record->name);
        if (row >= 0)
            delete m_list->takeItem(row);
    }
    // The texts overwrite the record, which carries the name typed.
    edit.CopyTextsTo(*record);
    m_list->AddSortedLine(LineOf(*record));
    m_nCount = m_list->count();
    UpdateButtons();
}

void CDlgAESElementSelect::OnRemove()
{
    if (!m_pElementTable)
        return;
    QStringList removed;
    // Each selected line is asked about on its own; a No skips only that line.
    for (int row : m_list->SelectedRows()) {
        const QString name = CElementListBox::FieldOf(m_list->item(row)->text(), 0);
        if (platform::AppMessageBoxFormat(this, IDS_REMOVE_ELEMENT, name, QString(),
                                          platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
            continue;
        m_bModified = true;
        if (m_pElementTable->Remove(name))
            removed << name;
    }
    // Lines are removed after the questions and by name, because taking items out in the first
    // loop would shift the rows SelectedRows returned; a name the table did not remove keeps its
    // line.
    for (const QString& name : removed) {
        const int row = m_list->FindLineByField(0, name);
        if (row >= 0)
            delete m_list->takeItem(row);
    }
    m_nCount = m_list->count();
    UpdateButtons();
}

// The same message serves failed opens, reads, copies and saves.
void CDlgAESElementSelect::ShowOpenFailed(const QString& name)
{
    platform::AppMessageBoxFormat(this, IDS_ELEMENT_TABLE_OPEN_FAILED, name, QString(),
                                  platform::MB_OK | platform::MB_ICONINFORMATION);
}

// Returns whether a switch may go on: true when nothing changed or the user declines to save,
// whose changes the reload then drops; false only when saving fails.
bool CDlgAESElementSelect::OfferSaveBeforeSwitch()
{
    if (!m_bModified)
        return true;
    if (platform::AppMessageBox(this, IDS_SAVE_ELEMENT_TABLE, platform::MB_YESNO | platform::MB_ICONQUESTION) !=
        platform::IDYES)
        return true;
    if (m_pElementTable->Save())
        return true;
    ShowOpenFailed(m_pElementTable->GetFileName());
    return false;
}

void CDlgAESElementSelect::SwitchTo(const QString& name)
{
    const QString previous = m_pElementTable->GetFileName();
    // If the new table does not load, the previous file is loaded again, so unsaved edits are
    // dropped either way and the list shows the file as on disk.
    if (!m_pElementTable->Load(name))
        m_pElementTable->Load(previous); // the table in use stays
    // What is loaded now matches its file, so nothing counts as modified.
    m_bModified = false;
    FillList();
}

void CDlgAESElementSelect::OnSelectTable()
{
    if (!m_pElementTable)
        return;
    QString folder;
    CElementTable::GetFolderPath(folder);
    platform::FileDialogRequest request;
    request.open = true;
    request.owner = this;
    request.title = QStringLiteral("Select the AES Element Table File");
    request.filter = QStringLiteral("Element Table Files (*.tbl)|*.tbl||");
    request.initialFolder = folder;
    request.fileMustExist = true;
    // A cancelled dialog or an empty choice changes nothing.
    if (!platform::ShowFileDialog(request) || request.fileName.isEmpty())
        return;

    const QFileInfo chosen(request.fileName);
    const QString name = chosen.fileName();
    // Anything but a bare file name returns without a message.
    if (!CElementTable::IsBareFileName(name))
        return;
    // Joins folder and name directly, adding no separator.
    const QString target = folder + name;
    // The chosen file's folder and the table folder are compared as file infos rather than as
    // strings.
    const bool inFolder = QFileInfo(chosen.absolutePath()) == QFileInfo(folder);

    // A table from elsewhere is copied into the folder under its name; one of that name
    // already there is replaced only when the user says so.
    QByteArray bytes;
    if (!inFolder) {
        QFile source(chosen.absoluteFilePath());
        // The outside file is read in full before the table is saved or replaced, so an unreadable
        // one stops with nothing changed.
        if (!source.open(QIODevice::ReadOnly)) {
            ShowOpenFailed(name);
            return;
        }
        bytes = source.readAll();
        if (source.error() != QFileDevice::NoError) {
            ShowOpenFailed(name);
            return;
        }
        if (QFileInfo::exists(target) &&
            platform::AppMessageBoxFormat(this, IDS_REPLACE_TABLE_IN_FOLDER, name, QString(),
                                          platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
            return;
    }
    // The order is replace question, save offer for the current table, copy, switch; a No to the
    // first or a failed save stops before the copy is written.
    if (!OfferSaveBeforeSwitch())
        return;
    if (!inFolder) {
        // A failed copy stops with the current table still in use.
        if (!platform::SaveFileAtomically(target, bytes)) {
            ShowOpenFailed(name);
            return;
        }
    }
    SwitchTo(name);
}

void CDlgAESElementSelect::OnDefaultTable()
{
    // Without a table, or when saving the current one fails, the table stays.
    if (!m_pElementTable || !OfferSaveBeforeSwitch())
        return;
    SwitchTo(QString::fromLatin1(CElementTable::DEFAULT_FILE_NAME));
}

void CDlgAESElementSelect::accept()
{
    // Names are taken before the save question, so the selection returned is the one on screen
    // when OK was pressed.
    QStringList names;
    for (int row : m_list->SelectedRows())
        names << CElementListBox::FieldOf(m_list->item(row)->text(), 0);
    // The user is asked only when something changed; a No ends the dialog without saving, a failed
    // save keeps it open.
    if (m_bModified && m_pElementTable &&
        platform::AppMessageBox(this, IDS_SAVE_ELEMENT_TABLE, platform::MB_YESNO | platform::MB_ICONQUESTION) ==
            platform::IDYES &&
        !m_pElementTable->Save()) {
        // The changes are still here: the user may try again or cancel.
        ShowOpenFailed(m_pElementTable->GetFileName());
        return;
    }
    // Set only on a successful OK; SelectedRecords returns nothing without it.
    m_selectedNames = names;
    CDlgElementSelect::accept();
}

std::vector<ElementRecord> CDlgAESElementSelect::SelectedRecords() const
{
    std::vector<ElementRecord> records;
    if (!m_selectedNames || !m_pElementTable)
        return records;
    // Records are copied from the table by name; a name no longer in it is skipped.
    for (const QString& name : *m_selectedNames) {
        if (const ElementRecord* record = m_pElementTable->FindByName(name))
            records.push_back(*record);
    }
    return records;
}

int CDlgAESElementSelect::Select(QWidget* parent, const QString& initialName, std::vector<ElementRecord>& chosen)
{
    // Cleared first, so on Cancel chosen is empty.
    chosen.clear();
    CDlgAESElementSelect dialog(initialName, parent);
    if (dialog.exec() != QDialog::Accepted)
        return platform::IDCANCEL;
    chosen = dialog.SelectedRecords();
    return platform::IDOK;
}
