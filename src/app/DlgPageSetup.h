// The "Page Setup" dialog: the header text of printed pages and what else the header
// shows (file name or path, acquisition date and time, electron-gun conditions).
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;

class CDlgPageSetup : public QDialog {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 203;

    explicit CDlgPageSetup(QWidget* parent = nullptr);
    ~CDlgPageSetup() override;

    // Set before the dialog is shown, read after OK.
    QString m_strHeader;                // "print_page_header"
    bool m_bShowTime = false;           // "print_page_show_time"
    bool m_bShowGunProperties = false;  // "print_page_show_gun_properties"
    bool m_bShowDate = false;           // "print_page_show_date"
    bool m_bShowFilePath = false;       // "print_page_show_file_path"
    bool m_bShowFileName = true;        // "print_page_show_file_name"

    // OK takes the fields into the members.
    void accept() override;

protected:
    // The fields are set from the members when the dialog opens.
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_header = nullptr;
    QCheckBox* m_time = nullptr;
    QCheckBox* m_gun = nullptr;
    QCheckBox* m_date = nullptr;
    QCheckBox* m_filePath = nullptr;
    QCheckBox* m_fileName = nullptr;
};
