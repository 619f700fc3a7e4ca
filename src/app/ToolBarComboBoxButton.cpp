// The toolbar's drop-down lists that send their command when the user chooses an item.
#include "app/ToolBarComboBoxButton.h"

#include "platform/CommandRouting.h"

#include <QAction>

CToolBarComboBoxButton::CToolBarComboBoxButton(QAction* command, int width, QWidget* parent)
    : QComboBox(parent), m_command(command), m_id(platform::CCommandRouter::CommandId(command))
{
    setObjectName(QStringLiteral("ID_%1").arg(m_id));
    setEditable(false); // a drop-down list: the user picks, never types
    setFixedWidth(width);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (command) {
        setEnabled(command->isEnabled());
        connect(command, &QAction::enabledChanged, this, &QWidget::setEnabled);
    }
    // Only the user's choice sends the command; the view's own filling does not.
    connect(this, &QComboBox::activated, this, [this](int) {
        if (m_command)
            m_command->trigger();
    });
}

bool CToolBarComboBoxButton::SelectItem(const QString& text)
{
    const int index = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return false;
    setCurrentIndex(index);
    return true;
}
