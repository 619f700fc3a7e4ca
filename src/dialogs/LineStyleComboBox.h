// The line-sample combo boxes of the Line Style page: items that carry a number and no
// text, each drawn as a horizontal line in the combo's colour. The type combo draws
// each item's pen style at width 1, the width combo a solid line of the item's width.
#pragma once

#include "platform/draw/DrawTypes.h"

#include <QComboBox>

class CLineStyleComboBoxBase : public QComboBox {
    Q_OBJECT
public:
    static constexpr int ITEM_HEIGHT = 15;

    explicit CLineStyleComboBoxBase(QWidget* parent = nullptr);
    ~CLineStyleComboBoxBase() override;

    // Adds an item whose item data is number (new items go after the ones there).
    void AddItemData(int number);
    // Selects the first item whose data is number; false (selection unchanged) when none.
    bool SelectItemData(int number);
    // The number of the selected item, or -1.
    int SelectedItemData() const;
    // The colour the samples are drawn in; every item is drawn again in it at once.
    void SetColour(platform::COLORREF colour);
    platform::COLORREF GetColour() const { return m_crColor; }

protected:
    // The pen of an item's sample.
    virtual QPen SamplePen(int number, const QColor& colour) const = 0;

private:
    void RedrawItems();
    QIcon Sample(int number) const;

    platform::COLORREF m_crColor = 0xFF0000; // blue in COLORREF order
};

class CLineTypeComboBox final : public CLineStyleComboBoxBase {
    Q_OBJECT
public:
    using CLineStyleComboBoxBase::CLineStyleComboBoxBase;

protected:
    QPen SamplePen(int number, const QColor& colour) const override;
};

class CLineWidthComboBox final : public CLineStyleComboBoxBase {
    Q_OBJECT
public:
    using CLineStyleComboBoxBase::CLineStyleComboBoxBase;

protected:
    QPen SamplePen(int number, const QColor& colour) const override;
};

// The Qt colour of a COLORREF.
QColor ColorFromColorRef(platform::COLORREF colour);
platform::COLORREF ColorRefFromColor(const QColor& colour);
