// An up-down control: two small arrow buttons beside a field. Each press (repeated while
// held) sends the up-down notification with the signed change of the position as the
// Windows control does: the up arrow gives iDelta -1 and the down arrow +1, so a handler
// that steps value - iDelta x step moves the value up with the up arrow.
#pragma once

#include <QWidget>

#include <functional>

#include "platform/Messages.h"

class QToolButton;

// The notification an up-down control sends when its arrows are pressed: iPos is its
// position, iDelta the signed change of it; the handler answers through result (non-zero
// keeps the position as it was).
struct NMUPDOWN {
    int iPos = 0;
    int iDelta = 0;
    platform::LRESULT result = 0;
};

namespace platform {

class CUpDownControl : public QWidget {
    Q_OBJECT
public:
    using Handler = std::function<void(NMUPDOWN&)>;

    explicit CUpDownControl(QWidget* parent = nullptr);
    ~CUpDownControl() override;

    // The handler of the notification (the owner's delta-position handler).
    void SetHandler(Handler handler) { m_handler = std::move(handler); }
    int Position() const { return m_position; }

    // One press of an arrow, as a click of it does.
    void PressUp() { Notify(-1); }
    void PressDown() { Notify(+1); }

    QToolButton* UpButton() const { return m_up; }
    QToolButton* DownButton() const { return m_down; }

private:
    void Notify(int delta);

    QToolButton* m_up;
    QToolButton* m_down;
    Handler m_handler;
    int m_position = 0;
};

} // namespace platform
