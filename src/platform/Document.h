// A document of the document framework: its title, file path and modified flag, the
// frames that show it, and the steps the framework calls to make it new, read it from
// a file, ask before it closes and close it. The program's document derives from it.
#pragma once

#include "platform/CommandRouting.h"

#include <QString>

#include <vector>

class QWidget;

namespace platform {

class CDocTemplate;

class CDocument : public CCommandTarget {
public:
    // The framework's commands a document handles: Close, Save and Save As. They reach a
    // document only while it is the active one, so they are enabled exactly then.
    static constexpr unsigned ID_FILE_CLOSE = 57602;
    static constexpr unsigned ID_FILE_SAVE = 57603;
    static constexpr unsigned ID_FILE_SAVE_AS = 57604;

    // Registers Close, Save and Save As.
    CDocument();
    ~CDocument() override = default;

    const QString& GetTitle() const { return m_strTitle; }
    // Sets the title and shows it on every frame of the document.
    virtual void SetTitle(const QString& title);
    // Each frame's title: the document's title, and while the document has more than one
    // frame the frame's number after a colon ("mux1.qln:2"), in the order the frames
    // were made; called whenever a frame comes or goes and when the title changes.
    void UpdateFrameCounts();
    const QString& GetPathName() const { return m_strPathName; }
    // The document's file (made absolute); the title becomes the file's name.
    virtual void SetPathName(const QString& path);
    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    // The frames (child windows) showing the document; none for a document without a window.
    const std::vector<QWidget*>& GetFrames() const { return m_frames; }

    // Makes the document new; false when it could not be (the document is then dropped).
    virtual bool OnNewDocument();
    // Reads the document from path; false when it could not (the document has told the
    // user why and is dropped). This base only checks that the file can be read.
    virtual bool OnOpenDocument(const QString& path);
    // Writes the document to path; false when it could not (the document has told the
    // user why). This base has nothing to write and fails.
    virtual bool OnSaveDocument(const QString& path);
    // Save As with an empty path (the file dialog asks for one), else a save to path. A
    // document that was written takes the path, is no longer modified and joins the
    // recent files. False when the dialog was cancelled or the save failed.
    bool DoSave(const QString& path);
    // Save: to the document's own file, or Save As when it has none yet.
    bool DoFileSave();
    // Close: the save prompt (SaveModified), then the document and its frames go. False
    // when the prompt kept it open.
    bool OnFileClose();
    // Asked before the document closes; false keeps it open. A modified document asks
    // "Save changes to ...?": Yes saves (a failed save keeps it open), No closes it
    // unsaved, Cancel keeps it open.
    virtual bool SaveModified();
    // Called just before the framework deletes the document.
    virtual void OnCloseDocument() {}

private:
    friend class CDocTemplate;

    QString m_strTitle;
    QString m_strPathName;
    bool m_bModified = false;
    bool m_bClosing = false;
    CDocTemplate* m_pDocTemplate = nullptr;
    std::vector<QWidget*> m_frames;
};

} // namespace platform
