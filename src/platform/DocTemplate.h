// The document template: makes the documents of one kind, titles the new ones
// ("Acquisition1", "Acquisition2", ...), opens files into them, shows them in frames
// made by the main window, and closes them when their last frame closes.
#pragma once

#include "platform/Document.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace platform {

class CDocTemplate {
public:
    // Fields of the template string, separated by '\n' in it.
    enum DocStringIndex {
        windowTitle = 0,
        docName = 1,     // base of new documents' titles
        fileNewName = 2,
        filterName = 3,
        filterExt = 4,
        regFileTypeId = 5,
        regFileTypeName = 6,
    };

    using DocumentFactory = std::function<std::unique_ptr<CDocument>()>;
    // Makes and shows a frame (child window) for the document and returns it; the frame
    // is owned by the window it lives in. Null when no frame could be made.
    using FrameFactory = std::function<QWidget*(CDocument& document)>;

    CDocTemplate(const QString& templateString, DocumentFactory factory);
    // Deletes the documents left, without asking them.
    ~CDocTemplate();
    CDocTemplate(const CDocTemplate&) = delete;
    CDocTemplate& operator=(const CDocTemplate&) = delete;

    QString GetDocString(DocStringIndex index) const;
    void SetFrameFactory(FrameFactory factory) { m_frameFactory = std::move(factory); }

    // A document of the template's kind, listed with the template but neither made new,
    // read nor shown (a document without a window, such as one opened for an export).
    CDocument* CreateNewDocument();
    // An empty path makes a new document with the next title; otherwise the file is read
    // into a new document (or the document that already holds it is brought forward).
    // With makeVisible the document gets a frame. Null when it failed: the document has
    // told the user why and is gone. A file that opened joins the recent-file list. When
    // it runs out of memory the new document is closed and std::bad_alloc goes on.
    CDocument* OpenDocumentFile(const QString& path, bool makeVisible = true);
    // One more frame on the document (a new window on it); null without a frame factory.
    QWidget* CreateFrame(CDocument& document);

    // Lets the document clean up (OnCloseDocument), closes its frames and deletes it.
    void CloseDocument(CDocument* document);
    // Asks every document (SaveModified) in order; false at the first that refuses.
    bool SaveAllModified();
    void CloseAllDocuments();

    std::vector<CDocument*> GetDocuments() const;
    size_t GetDocumentCount() const { return m_documents.size(); }
    // The open document that holds the file at path, or null.
    CDocument* FindDocument(const QString& path) const;
    // Whether document is one of the template's open documents.
    bool IsListed(const CDocument* document) const;

private:
    // OpenDocumentFile's part after the document was made: made new or read, then shown.
    CDocument* OpenCreatedDocument(CDocument* document, const QString& path, bool makeVisible);
    void AddFrame(CDocument& document, QWidget* frame);
    void OnFrameDestroyed(CDocument* document, QWidget* frame);

    QStringList m_docStrings;
    DocumentFactory m_factory;
    FrameFactory m_frameFactory;
    std::vector<std::unique_ptr<CDocument>> m_documents;
    int m_nUntitledCount = 0;
};

} // namespace platform
