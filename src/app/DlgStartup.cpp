// The start-up dialog: the program's picture, a welcome, the two bold notices, the
// button that loads the initial settings and the box that stops the dialog coming.
#include "app/DlgStartup.h"

#include "app/ProgramIcon.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Object names follow the control ids, so IDC_WELCOME (1840) becomes "IDC_1840".
QString ControlName(int id) { return QStringLiteral("IDC_%1").arg(id); }

} // namespace

CDlgStartup::CDlgStartup(std::function<void()> loadInitialSettings, QWidget* parent)
    : CDialogExt(IDD, parent), m_loadInitialSettings(std::move(loadInitialSettings))
{
    // The dialog's own name is built the same way from IDD, giving "IDD_373".
    setObjectName(QStringLiteral("IDD_%1").arg(IDD));
    setWindowTitle(QStringLiteral("Getting Started with Kivra for the Dorvik"));
    setModal(true);

    auto* layout = new QHBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setObjectName(ControlName(IDC_PICTURE));
    picture->setPixmap(ProgramIcon(64));
    layout->addWidget(picture, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    auto* welcome = new QLabel(QStringLiteral("Welcome to Kivra, the control and data program of the Dorvik."), this);
    welcome->setObjectName(ControlName(IDC_WELCOME));
    welcome->setWordWrap(true);
    column->addWidget(welcome);

    // The notices are read-only texts in a bold copy of the welcome's font.
    m_boldFont = welcome->font();
    m_boldFont.setWeight(QFont::Bold);
    // Each notice is a plain-text label in m_boldFont, appended to column; the lambda holds column
    // by reference, so it is only called while the constructor runs.
    auto notice = [&](int id, const QString& text) {
        auto* label = new QLabel(text, this);
        label->setObjectName(ControlName(id));
        label->setTextFormat(Qt::PlainText);
        label->setFont(m_boldFont);
        column->addWidget(label);
    };
    notice(IDC_IMPORTANT, QStringLiteral("IMPORTANT"));
    notice(IDC_FIRST_TIME, QStringLiteral("If this is your first time using Kivra, you'll need to load\n"
                                          "the Initial Settings File for your system"));

    auto* load = new QPushButton(QStringLiteral("Load Initial Settings..."), this);
    load->setObjectName(ControlName(IDC_LOAD_INITIAL_SETTINGS));
    // Without auto-default, Enter goes to the default Close button even while this button has the
    // focus.
    load->setAutoDefault(false);
    connect(load, &QPushButton::clicked, this, [this] {
        // The callback may be empty, and then the button does nothing; either way the dialog stays
        // open.
        if (m_loadInitialSettings)
            m_loadInitialSettings();
    });
    column->addWidget(load, 0, Qt::AlignLeft);

    m_doNotShow = new QCheckBox(QStringLiteral("Do not show this dialog again"), this);
    m_doNotShow->setObjectName(ControlName(IDC_DO_NOT_SHOW));
    // Only a user's click changes the flag: the setChecked call in DoModal emits no clicked
    // signal, so showing the box never alters m_bShowAtStart.
    connect(m_doNotShow, &QCheckBox::clicked, this, [this](bool checked) { m_bShowAtStart = !checked; });
    column->addWidget(m_doNotShow);

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("IDOK"));
    // Enter closes the dialog through this default button, which accepts it.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(close, 0, Qt::AlignRight);
    layout->addLayout(column, 1);
}

int CDlgStartup::DoModal()
{
    // The box shows the inverse of the flag, set here rather than in the constructor so that a
    // value given to m_bShowAtStart after construction is shown.
    m_doNotShow->setChecked(!m_bShowAtStart);
    return exec();
}
