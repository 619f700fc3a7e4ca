// CDlgStartup: the "Getting Started" dialog shown after start-up, which points a first
// user to the system's initial settings file and can load it.
#pragma once

#include "instrument/DialogExt.h"

#include <QFont>

#include <functional>

class QCheckBox;
class QLabel;

class CDlgStartup : public CDialogExt {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 373;
    static constexpr int IDC_DO_NOT_SHOW = 1301;
    static constexpr int IDC_PICTURE = 1825;
    static constexpr int IDC_IMPORTANT = 1839;
    static constexpr int IDC_WELCOME = 1840;
    static constexpr int IDC_FIRST_TIME = 1841;
    static constexpr int IDC_LOAD_INITIAL_SETTINGS = 2306;

    // loadInitialSettings: what "Load Initial Settings..." runs (the dialog stays open).
    explicit CDlgStartup(std::function<void()> loadInitialSettings, QWidget* parent = nullptr);

    // Shows the dialog with its check box set from m_bShowAtStart (checked when the
    // dialog is not to come at start); the box changes the flag as soon as it is clicked.
    int DoModal();

    bool m_bShowAtStart = true;

private:
    std::function<void()> m_loadInitialSettings;
    QCheckBox* m_doNotShow = nullptr;
    QFont m_boldFont; // the bold copy of the welcome text's font, for the two notices
};
