// The "Data Options" dialog: the points of Differentiate and Smooth, the width of the
// energy window in which elements are listed around a marked energy, and two marker
// flags. OK checks the three numbers in order and stays open on the first refused one.
#pragma once

#include "instrument/DialogExt.h"

class QCheckBox;
class QLineEdit;

class CDlgOptionsData : public CDialogExt {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 192;

    explicit CDlgOptionsData(QWidget* parent = nullptr);
    ~CDlgOptionsData() override;

    // Set before the dialog is shown, read after OK. A value that passed its check stays
    // here even when a later one is refused.
    int m_nDifferentiatePoints = 5;  // "data_number_of_points_differentiate"
    int m_nSmoothPoints = 5;         // "data_number_of_points_smooth"
    int m_nMarkerSearchRange = 20;   // "data_marker_search_range": the full width in eV
    int m_nReserved = 2;             // carried through unchanged
    bool m_bMarkerDialogWhileTracking = false;
    bool m_bMarkAllPeaks = true;     // "data_mark_all_elememnts"
    int m_nDifferentiateMin = 3;
    int m_nDifferentiateMax = 15;
    int m_nSmoothMin = 3;
    int m_nSmoothMax = 15;
    int m_nRangeMin = 1;
    int m_nRangeMax = 200;

    void accept() override;

protected:
    // The fields are filled from the members when the dialog opens.
    void showEvent(QShowEvent* event) override;

private:
    // An odd number of points within minimum..maximum; messageId names the field.
    bool CheckPoints(QLineEdit* edit, int& value, int minimum, int maximum, unsigned messageId);
    void Refuse(QLineEdit* edit, const QString& message);

    QLineEdit* m_differentiate = nullptr;
    QLineEdit* m_smooth = nullptr;
    QLineEdit* m_searchRange = nullptr;
    QCheckBox* m_whileTracking = nullptr;
    QCheckBox* m_markAll = nullptr;
};
