// The document's own part of the framework: title, path and the default framework steps.
#include "platform/Document.h"

#include "platform/Prompts.h"
#include "platform/StringTable.h"

#include <QFile>
#include <QFileInfo>
#include <QWidget>

namespace platform {

namespace {
constexpr unsigned IDS_CANNOT_OPEN_DOCUMENT = 62200;
} // namespace

void CDocument::SetTitle(const QString& title)
{
    m_strTitle = title;
    for (QWidget* frame : m_frames)
        frame->setWindowTitle(title);
}

void CDocument::SetPathName(const QString& path)
{
    const QFileInfo info(path);
    m_strPathName = info.absoluteFilePath();
    SetTitle(info.fileName());
}

bool CDocument::OnNewDocument()
{
    m_strPathName.clear();
    m_bModified = false;
    return true;
}

bool CDocument::OnOpenDocument(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        AppMessageBoxFormat(nullptr, IDS_CANNOT_OPEN_DOCUMENT, path, QString(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    m_bModified = false;
    return true;
}

bool CDocument::SaveModified()
{
    return true;
}

} // namespace platform
