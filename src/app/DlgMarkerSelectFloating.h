// The floating list of elements near the tracking cursor: a child window of the view
// without a caption that follows the mouse while tracking, lists the elements whose
// differentiated peak lies within the marker search window around the energy under the
// cursor (in order of name) and selects the nearest.
#pragma once

#include "app/FloatingMarkerDialog.h"
#include "instrument/DialogExt.h"

#include <memory>

class CElementListBox;
class CElementTable;
class QLabel;

class CDlgMarkerSelectFloating : public CDialogExt, public IFloatingMarkerDialog {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 377;

    // A child window of view, with its own element table.
    explicit CDlgMarkerSelectFloating(CQuillonView& view);
    ~CDlgMarkerSelectFloating() override;

    // The dialog of a view, or null (and nothing shown) when the element table does not load.
    static IFloatingMarkerDialog* Create(CQuillonView& view);

    void Show() override;
    void MoveTopLeft(const QPoint& screenPoint) override;
    // Shows the energy as "%.2feV", fills the list for it and keeps it.
    void SetEnergy(float energy) override;
    // Comes to the front, stops following the mouse and grabs it; the grab ends at the
    // next button release in the dialog or when the dialog goes. The next move the view
    // hears of (the mouse over the view again) makes it follow once more.
    void OnViewButtonUp() override;
    // Ends the grab, clears the view's pointer, and deletes the dialog once control is
    // back in the event loop.
    void DestroyWindow() override;

    // OK and Cancel take the dialog away.
    void accept() override;
    void reject() override;

    CElementListBox* List() const { return m_list; }
    bool IsLoaded() const;
    float Energy() const { return m_fEnergy; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // While it follows the mouse, mouse events over it go to the view beneath.
    void SetFollowingMouse(bool following);

    std::unique_ptr<CElementTable> m_pElementTable;
    CQuillonView* m_pView;
    float m_fEnergy = 0.0f;
    CElementListBox* m_list = nullptr;
    QLabel* m_energy = nullptr;
    bool m_bDestroying = false;
};
