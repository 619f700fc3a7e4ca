// The floating marker dialog: its layout, the list for the energy under the cursor, and
// its life beside the view.
#include "app/DlgMarkerSelectFloating.h"

#include "acquisition/ElementTable.h"
#include "app/QuillonApp.h"
#include "app/QuillonView.h"
#include "dialogs/ElementListBox.h"
#include "platform/NumberFormat.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>


namespace {

// Where the columns start under the heads "Peak", "Name", "Lower" and "Upper" (pixels);
// a line's second field, its differentiated peak, is drawn at the first of them.
const std::vector<int> kTabStops = {60, 110, 160, 210};

} // namespace

CDlgMarkerSelectFloating::CDlgMarkerSelectFloating(CQuillonView& view) : CDialogExt(IDD, &view), m_pView(&view)
{
    setObjectName(QStringLiteral("IDD_377"));
    // A child window of the view with a border and no caption.
    setWindowFlags(Qt::Widget);
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    // Its top-left corner follows the mouse, so the next move right or down lands on it:
    // until a release hands it the mouse, moves (and clicks) over it reach the view.
    SetFollowingMouse(true);
    // What reaches it once it stops following is its own: a click on it is no click in
    // the view beneath (which would hand it the mouse again).
    setAttribute(Qt::WA_NoMousePropagation);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);

    auto* inner = new QVBoxLayout(frame);
    // The button 1556 has no handler of its own here.
    const ElementMarkerControls controls = AddElementMarkerControls(
        *frame, *inner,
        {QStringLiteral("Dif. Peak"), QStringLiteral("Peak"), QStringLiteral("Name"), QStringLiteral("Lower"),
         QStringLiteral("Upper")},
        kTabStops);
    m_energy = controls.energy;
    m_list = controls.list;

    auto* ok = new QPushButton(QStringLiteral("OK"), frame);
    ok->setObjectName(QStringLiteral("IDOK"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), frame);
    cancel->setObjectName(QStringLiteral("IDCANCEL"));
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    connect(ok, &QPushButton::clicked, this, &CDlgMarkerSelectFloating::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgMarkerSelectFloating::reject);

    inner->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    resize(300, 220);

    m_pElementTable = std::make_unique<CElementTable>();
}

CDlgMarkerSelectFloating::~CDlgMarkerSelectFloating()
{
    if (mouseGrabber() == this)
        releaseMouse();
}

bool CDlgMarkerSelectFloating::IsLoaded() const { return m_pElementTable && m_pElementTable->IsLoaded(); }

IFloatingMarkerDialog* CDlgMarkerSelectFloating::Create(CQuillonView& view)
{
    auto dialog = std::make_unique<CDlgMarkerSelectFloating>(view);
    if (!dialog->IsLoaded())
        return nullptr; // the window goes at once; the view keeps no dialog
    return dialog.release();
}

void CDlgMarkerSelectFloating::Show()
{
    show();
    raise();
}

void CDlgMarkerSelectFloating::SetFollowingMouse(bool following)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, following);
}

void CDlgMarkerSelectFloating::MoveTopLeft(const QPoint& screenPoint)
{
    // The view moves it only while the mouse is over the view, outside it: it follows again.
    SetFollowingMouse(true);
    move(parentWidget() ? parentWidget()->mapFromGlobal(screenPoint) : screenPoint);
    repaint();
}

void CDlgMarkerSelectFloating::SetEnergy(float energy)
{
    m_energy->setText(platform::QFormatC("%.2feV", double(energy)));
    m_list->clear();
    const CQuillonApp* app = GetQuillonApp();
    const float half = float(app ? app->m_nMarkerSearchRange : 20) * 0.5f;
    // The elements in ascending order of their differentiated peak (after equal ones)...
    std::vector<const ElementRecord*> found;
    for (const ElementRecord* record = m_pElementTable->FindInRange(true, energy - half, energy + half); record;
         record = m_pElementTable->FindInRange(false, energy - half, energy + half)) {
        const float peak = ElementRecord::ToNumber(record->diffPeak);
        auto at = found.begin();
        while (at != found.end() && ElementRecord::ToNumber((*at)->diffPeak) <= peak)
            ++at;
        found.insert(at, record);
    }
    // ...are added in that order, and the list orders them by name.
    std::vector<std::pair<QString, float>> lines;
    for (const ElementRecord* record : found)
        lines.emplace_back(record->name + QLatin1Char('\t') + record->diffPeak, ElementRecord::ToNumber(record->diffPeak));
    m_list->AddLinesSelectingNearest(lines, energy);
    m_fEnergy = energy;
}

void CDlgMarkerSelectFloating::OnViewButtonUp()
{
    // From now on it stays where it is, so that a line of it can be picked.
    SetFollowingMouse(false);
    raise();
    activateWindow();
    grabMouse();
}

void CDlgMarkerSelectFloating::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // The release that ends a grab lets the next click reach the dialog's controls.
        if (mouseGrabber() == this)
            releaseMouse();
        raise();
        activateWindow();
    }
    CDialogExt::mouseReleaseEvent(event);
}

void CDlgMarkerSelectFloating::DestroyWindow()
{
    if (m_bDestroying)
        return;
    m_bDestroying = true;
    if (mouseGrabber() == this)
        releaseMouse();
    hide();
    if (m_pView)
        m_pView->ClearMarkerDialog();
    m_pView = nullptr;
    m_pElementTable.reset();
    deleteLater();
}

void CDlgMarkerSelectFloating::accept() { DestroyWindow(); }

void CDlgMarkerSelectFloating::reject() { DestroyWindow(); }
