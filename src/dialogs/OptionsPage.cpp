// The View Options pages' base.
#include "dialogs/OptionsPage.h"

COptionsPage::COptionsPage(unsigned templateId, const QString& caption, QWidget* parent) : QWidget(parent)
{
    // The page is named "IDD_" plus its template number, such as IDD_230, and the caption becomes
    // its window title.
    setObjectName(QStringLiteral("IDD_%1").arg(templateId));
    setWindowTitle(caption);
}

COptionsPage::~COptionsPage() = default;
