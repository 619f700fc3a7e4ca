// The up-down control's two arrow buttons and its notification.
#include "platform/UpDownControl.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace platform {

namespace {

constexpr int ARROW_WIDTH = 16;
constexpr int ARROW_HEIGHT = 11;
constexpr int REPEAT_DELAY_MS = 400;
constexpr int REPEAT_INTERVAL_MS = 60;

QToolButton* MakeArrow(QWidget* parent, Qt::ArrowType arrow, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setArrowType(arrow);
    button->setFixedSize(ARROW_WIDTH, ARROW_HEIGHT);
    // With auto-repeat a held button emits clicked again every 60 ms after 400 ms, and each repeat
    // counts as one press.
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(REPEAT_DELAY_MS);
    button->setAutoRepeatInterval(REPEAT_INTERVAL_MS);
    // The arrows take no focus, so clicking them leaves the keyboard focus in the field beside
    // them.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

CUpDownControl::CUpDownControl(QWidget* parent) : QWidget(parent)
{
    m_up = MakeArrow(this, Qt::UpArrow, "up");
    m_down = MakeArrow(this, Qt::DownArrow, "down");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_up);
    layout->addWidget(m_down);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_up, &QToolButton::clicked, this, [this] { PressUp(); });
    connect(m_down, &QToolButton::clicked, this, [this] { PressDown(); });
}

CUpDownControl::~CUpDownControl() = default;

void CUpDownControl::Notify(int delta)
{
    // A disabled control sends nothing and keeps its position, also for direct PressUp and
    // PressDown calls.
    if (!isEnabled())
        return;
    NMUPDOWN notify;
    notify.iPos = m_position;
    notify.iDelta = delta;
    if (m_handler)
        m_handler(notify);
    // The position moves only when result is still 0 (always so without a handler): from 5, an up
    // press gives 4, while a non-zero result keeps 5.
    if (notify.result == 0)
        m_position += delta;
}

} // namespace platform
