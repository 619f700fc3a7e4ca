// CAboutDlg: the About box, with the program's icon, its name and version and a line on
// what it is.
#pragma once

#include <QDialog>
#include <QString>

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 100;

    explicit CAboutDlg(QWidget* parent = nullptr);

    // The version line under the program's name.
    static QString VersionLine();
};
