// The "Select Element" dialog: the records of the element table in use as a sorted list
// of lines, several selectable; new, edited and removed records, another table or the
// default one; on OK the changes are offered for saving and the caller reads the names
// of the selected lines.
#pragma once

#include "dialogs/DlgElementSelect.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class CElementTable;
struct ElementRecord;
class QLabel;
class QPushButton;

class CDlgAESElementSelect : public CDlgElementSelect {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 169;
    static constexpr unsigned IDS_REMOVE_ELEMENT = 122;
    static constexpr unsigned IDS_SAVE_ELEMENT_TABLE = 123;
    static constexpr unsigned IDS_REPLACE_ELEMENT = 124;
    static constexpr unsigned IDS_ELEMENT_TABLE_OPEN_FAILED = 113;
    static constexpr unsigned IDS_REPLACE_TABLE_IN_FOLDER = 62800;

    explicit CDlgAESElementSelect(QWidget* parent = nullptr);
    // Preselects the line of the record named initialName.
    CDlgAESElementSelect(const QString& initialName, QWidget* parent);
    ~CDlgAESElementSelect() override;

    // Opens the dialog's own table and fills the list; false when the table does not load
    // (its message has been shown). exec runs it first and ends as a cancel without
    // showing anything when it fails.
    bool OnInitDialog();
    int exec() override;

    // After OK: the names of the selected lines, top to bottom; null otherwise.
    const QStringList* GetSelectedNames() const { return m_selectedNames ? &*m_selectedNames : nullptr; }
    // The dialog's table (null before it opened).
    CElementTable* Table() const { return m_pElementTable.get(); }
    bool IsModified() const { return m_bModified; }

    // The records of the chosen names, copied from the dialog's table.
    std::vector<ElementRecord> SelectedRecords() const;

    // The buttons.
    void OnNewElement();
    void OnEdit();
    void OnRemove();
    void OnSelectTable();
    void OnDefaultTable();
    void accept() override;

    // The program's selection: runs this dialog owned by parent; on IDOK chosen holds the
    // records of the selected names (see ElementSelection.h).
    static int Select(QWidget* parent, const QString& initialName, std::vector<ElementRecord>& chosen);

private:
    void FillList();
    void UpdateButtons();
    // A record's line: name, Peak, DiffPeak, LowerEnergy, UpperEnergy, Sens3 and comment.
    static QString LineOf(const ElementRecord& record);
    // With unsaved changes, asks string 123 and on Yes saves; false when the save failed
    // (the user was told), so the other table must not replace this one.
    bool OfferSaveBeforeSwitch();
    // Loads name of the folder in place of the current table; when it does not load the
    // previous table is loaded again. The list is filled again either way.
    void SwitchTo(const QString& name);
    void ShowOpenFailed(const QString& name);

    std::unique_ptr<CElementTable> m_pElementTable;
    std::optional<QStringList> m_selectedNames;
    bool m_bModified = false;
    QString m_strInitialName;
    QLabel* m_tableLine = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_remove = nullptr;
};
