// The pane base: its routines are the dialog base's.
#include "instrument/PaneDialogExt.h"

CPaneDialogExt::CPaneDialogExt(unsigned templateId, QWidget* parent) : QWidget(parent), m_templateId(templateId)
{
    setObjectName(QStringLiteral("IDD_%1").arg(templateId));
}

CPaneDialogExt::~CPaneDialogExt() = default;
