// The program's main window: the document windows in a multiple-document area, a status
// bar with the message pane and status panes 1 and 2, and the message target through
// which workers reach the window.
#pragma once

#include "platform/CommandRouting.h"
#include "platform/UiBridge.h"

#include <QMainWindow>

class CQuillonApp;
class QLabel;
class QMdiArea;

namespace platform {
class CDocument;
}

class CMainFrame : public QMainWindow, public platform::IMessageTarget, public platform::CCommandTarget {
    Q_OBJECT
public:
    // Becomes the program's main window target (SendToMainWindow) for its life.
    explicit CMainFrame(CQuillonApp& app, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // WM_SET_MESSAGE_TEXT, WM_SET_STATUS_TEXT and WM_SET_INSTRUMENT_STATUS_TEXT: wParam
    // points to the QString to show (it lives on the sender's stack until the handler
    // returns); the answer is 1. Other messages answer 0.
    platform::LRESULT HandleMessage(unsigned message, platform::WPARAM wParam, platform::LPARAM lParam) override;

    void SetMessageText(const QString& text);          // pane 0
    void SetStatusText(const QString& text);           // pane 1
    void SetInstrumentStatusText(const QString& text); // pane 2
    QString MessageText() const;
    QString StatusText() const;
    QString InstrumentStatusText() const;

    // A child window for the document in the document area, shown; the document's view
    // goes into it.
    QWidget* CreateDocumentFrame(platform::CDocument& document);
    // The document of the active child window, or null.
    platform::CDocument* GetActiveDocument() const;

    QMdiArea* MdiArea() const { return m_mdiArea; }
    platform::CCommandRouter& Router() { return m_router; }

protected:
    // Closing asks the application (a running sputter, automation or acquisition refuses,
    // documents may ask to be saved); a window that closes keeps its placement.
    void closeEvent(QCloseEvent* event) override;
    // Files dropped on the window are opened as documents.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    CQuillonApp& m_app;
    QMdiArea* m_mdiArea = nullptr;
    QLabel* m_messagePane = nullptr;
    QLabel* m_statusPane = nullptr;
    QLabel* m_instrumentPane = nullptr;
    platform::CCommandRouter m_router;
};
