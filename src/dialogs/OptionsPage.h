// The base of the View Options pages: each exchanges its members with its controls when
// it is shown, when another page is chosen and on OK.
#pragma once

#include <QWidget>

class COptionsPage : public QWidget {
    Q_OBJECT
public:
    COptionsPage(unsigned templateId, const QString& caption, QWidget* parent = nullptr);
    ~COptionsPage() override;

    // Members to controls.
    virtual void UpdateControls() = 0;
    // Controls to members; false, with the refused field focused and its message shown,
    // when a value is refused (the page then stays).
    virtual bool UpdateValues() = 0;
};
