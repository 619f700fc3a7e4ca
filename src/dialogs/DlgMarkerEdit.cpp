// The marker editor: its layout, the tree of markers, and the marker-list files.
#include "dialogs/DlgMarkerEdit.h"

#include "dialogs/DialogButtons.h"
#include "graph/MarkerListFile.h"
#include "instrument/DialogRoutines.h"
#include "platform/Prompts.h"
#include "platform/TextFile.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kMarkerListFilter = QStringLiteral("Marker List Files (*.mls)|*.mls||");

// The marker an item stands for: its own place in the list, so that markers sharing a
// label stay apart.
CMarker* MarkerOf(const QTreeWidgetItem* item)
{
    // The item's UserRole holds the marker's address as an integer. It stays valid only while that
    // marker is in m_markers, which is why the tree is refilled whenever the list is replaced.
    return item ? reinterpret_cast<CMarker*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

} // namespace

CDlgMarkerEdit::CDlgMarkerEdit(QWidget* parent) : CDialogExt(IDD, parent)
{
    setObjectName(QStringLiteral("IDD_257"));
    setWindowTitle(QStringLiteral("Edit Markers"));

    auto* elementBox = new QGroupBox(QStringLiteral("&Element"), this);
    auto* elementLayout = new QHBoxLayout(elementBox);
    m_tree = new QTreeWidget(elementBox);
    m_tree->setObjectName(QStringLiteral("IDC_1534"));
    // A flat, single-selection list: OnRemove works on one current item.
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* remove = MakeDialogButton("&Remove", "IDC_41", elementBox);
    auto* removeAll = MakeDialogButton("Remove &All", "IDC_42", elementBox);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(remove);
    buttons->addWidget(removeAll);
    buttons->addStretch();
    elementLayout->addWidget(m_tree, 1);
    elementLayout->addLayout(buttons);

    auto* hint = new QLabel(
        QStringLiteral("Place a check next to markers you want to include in Atomic Concentration calculations."), this);
    hint->setWordWrap(true);

    m_listsBox = new QGroupBox(QStringLiteral("Marker Lists"), this);
    m_listsBox->setObjectName(QStringLiteral("IDC_1537"));
    auto* listsLayout = new QHBoxLayout(m_listsBox);
    auto* load = MakeDialogButton("&Load...", "IDC_1536", m_listsBox);
    auto* save = MakeDialogButton("&Save...", "IDC_1535", m_listsBox);
    listsLayout->addWidget(load);
    listsLayout->addWidget(save);
    listsLayout->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(elementBox);
    layout->addWidget(hint);
    layout->addWidget(m_listsBox);
    AddOkCancelHelpButtons(*this, *layout);

    connect(remove, &QPushButton::clicked, this, &CDlgMarkerEdit::OnRemove);
    connect(removeAll, &QPushButton::clicked, this, &CDlgMarkerEdit::OnRemoveAll);
    connect(load, &QPushButton::clicked, this, &CDlgMarkerEdit::OnLoad);
    connect(save, &QPushButton::clicked, this, &CDlgMarkerEdit::OnSave);
}

CDlgMarkerEdit::~CDlgMarkerEdit() = default;

void CDlgMarkerEdit::showEvent(QShowEvent* event)
{
    // Initialisation runs on the first show only, after EditMarkerList has set the flags, so a
    // later show neither rebuilds the tree nor drops the check marks.
    if (!m_bInitialised)
        OnInitDialog();
    CDialogExt::showEvent(event);
}

void CDlgMarkerEdit::OnInitDialog()
{
    m_bInitialised = true;
    m_listsBox->setVisible(m_bShowMarkerLists);
    FillTree();
}

void CDlgMarkerEdit::FillTree()
{
    // Clearing first discards items whose stored addresses may point to markers no longer in the
    // list.
    m_tree->clear();
    for (const auto& marker : m_markers) {
        auto* item = new QTreeWidgetItem(m_tree, QStringList{marker->m_label});
        // The item is tied to the marker object, not to its label, so markers that share a label
        // stay apart.
        item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(marker.get())));
        // Without check boxes the items are not checkable, and accept leaves the active flags
        // alone.
        if (m_bCheckBoxes) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, marker->m_bActive ? Qt::Checked : Qt::Unchecked);
        }
    }
}

void CDlgMarkerEdit::OnRemove()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || !item->isSelected())
        return;
    // The marker is removed through the address read from the item, before the item itself is
    // deleted.
    m_markers.Remove(MarkerOf(item));
    delete item;
}

void CDlgMarkerEdit::OnRemoveAll()
{
    m_markers.RemoveAll();
    m_tree->clear();
}

bool CDlgMarkerEdit::Accepts(const CMarkerList& loaded) const
{
    // An empty file is refused.
    if (loaded.IsEmpty())
        return false;
    // The kind is taken from the first marker alone, and it must match the kind of markers the
    // dialog edits.
    const bool twoPoints = (*loaded.begin())->m_bTwoPoints;
    if (twoPoints != m_bEndpointMarkers)
        return false;
    float minimum = 0.0f, maximum = 0.0f;
    // Two-point lists are measured with GetXRange, the others with GetX1Range. A failed range is
    // refused. For example, with bounds 0..2000, markers from 50 to 1900 pass, while one at 2100
    // refuses the whole file.
    const bool ranged = twoPoints ? loaded.GetXRange(&minimum, &maximum) : loaded.GetX1Range(&minimum, &maximum);
    return ranged && minimum >= m_fLowerEnergy && maximum <= m_fUpperEnergy;
}

void CDlgMarkerEdit::OnLoad()
{
    platform::FileDialogRequest request;
    request.open = true;
    request.owner = ApplicationMainWindow();
    request.title = QStringLiteral("Load Marker List");
    request.filter = kMarkerListFilter;
    request.fileMustExist = true;
    request.kind = platform::FileKind::MarkerLists;
    if (!platform::ShowFileDialog(request) || request.fileName.isEmpty())
        return;
    platform::CTextFile file;
    std::unique_ptr<CMarkerList> loaded;
    // An open failure and an import that returns no list both end in message 151.
    if (file.OpenRead(request.fileName))
        loaded = ImportMarkers(file);
    if (!loaded) {
        platform::AppMessageBox(ApplicationMainWindow(), IDS_MARKER_LOAD_FAILED, platform::MB_ICONINFORMATION);
        return;
    }
    if (Accepts(*loaded))
        m_markers = *loaded;
    else
        platform::AppMessageBox(ApplicationMainWindow(), IDS_MARKER_LIST_REFUSED, platform::MB_ICONINFORMATION);
    // The tree is rebuilt in every case from the markers' active flags, so check marks changed
    // since the dialog opened return to those flags.
    FillTree();
}

void CDlgMarkerEdit::OnSave()
{
    platform::FileDialogRequest request;
    request.open = false;
    request.owner = ApplicationMainWindow();
    request.title = QStringLiteral("Save Marker List");
    request.filter = kMarkerListFilter;
    request.defaultSuffix = QStringLiteral("mls");
    request.overwritePrompt = true;
    request.kind = platform::FileKind::MarkerLists;
    if (!platform::ShowFileDialog(request) || request.fileName.isEmpty())
        return;
    platform::CTextFile file;
    // The markers are written into the file object first; SaveTo then puts them on disk.
    ExportMarkers(file, m_markers);
    // Written through a temporary file: a failed save leaves an existing file whole.
    if (!file.SaveTo(request.fileName))
        platform::AppMessageBox(ApplicationMainWindow(), IDS_MARKER_SAVE_FAILED, platform::MB_ICONINFORMATION);
}

void CDlgMarkerEdit::accept()
{
    if (m_bCheckBoxes) {
        // Each item writes its check state to its own marker through the stored address; items
        // with no address are skipped.
        for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = m_tree->topLevelItem(i);
            if (CMarker* marker = MarkerOf(item))
                marker->m_bActive = item->checkState(0) == Qt::Checked;
        }
    }
    CDialogExt::accept();
}

int CDlgMarkerEdit::EditMarkerList(CMarkerList& markers, bool showLists, bool checkBoxes, bool endpoints, float lower,
                                   float upper)
{
    CDlgMarkerEdit dialog(ApplicationMainWindow());
    // All flags are set before exec, so OnInitDialog on the first show already uses them.
    dialog.m_markers = markers;
    dialog.m_bShowMarkerLists = showLists;
    dialog.m_bCheckBoxes = checkBoxes;
    dialog.m_bEndpointMarkers = endpoints;
    dialog.m_fLowerEnergy = lower;
    dialog.m_fUpperEnergy = upper;
    if (dialog.exec() != QDialog::Accepted)
        return platform::IDCANCEL;
    // The edited copy replaces the caller's list only on OK; removals and loads before a cancel
    // never reach it.
    markers = dialog.m_markers;
    return platform::IDOK;
}
