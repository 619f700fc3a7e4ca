// The menu commands of a document that act on its current acquisition (start, stop,
// continue, settings, edit, processing, revert, import, export, copy) and their update
// handlers, registered by command id on the document's command table.
#pragma once

#include "platform/CommandRouting.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class CAcquisition;
class CQuillonApp;
class CQuillonDoc;
class QWidget;

namespace platform {
class CTextFile;
}

class CQuillonDocCommands {
public:
    // Message texts.
    static constexpr unsigned IDS_IMPORT_OPEN_FAILED = 103;
    static constexpr unsigned IDS_IMPORT_FAILED = 104;
    static constexpr unsigned IDS_STOP_NOW_QUESTION = 107;
    static constexpr unsigned IDS_IMPORT_OVERWRITE = 109;
    static constexpr unsigned IDS_ACQUIRE_DELETES_DATA = 110;
    static constexpr unsigned IDS_REVERT_QUESTION = 111;
    static constexpr unsigned IDS_EXPORT_NOT_SUPPORTED = 114;
    static constexpr unsigned IDS_EXPORT_WRITE_FAILED = 62390;     // over a file, which is left as it was
    static constexpr unsigned IDS_EXPORT_WRITE_FAILED_NEW = 62391; // to a name with no file, where none is made
    static constexpr unsigned IDS_IMPORT_TOO_LARGE = 62392;
    static constexpr unsigned IDS_MULTIPLE_POINTS_REACQUIRE = 129;
    static constexpr unsigned IDS_IMPORT_OVER_MULTIPLE_POINTS = 148;
    static constexpr unsigned IDS_MAP_NOT_RESPONDING = 149;
    static constexpr unsigned IDS_IMPORT_WHILE_ACQUIRING = 62750;
    static constexpr unsigned IDS_EXPORT_REPLACE_FILE = 62751;
    static constexpr unsigned IDS_IMPORT_KIND_NOT_BUILT = 62752;
    static constexpr unsigned IDS_START_WITHOUT_CONTROLLER = 62753;
    // Also for the Acquire button of the acquisition settings dialogs.
    static constexpr unsigned IDS_ANOTHER_ACQUISITION_RUNNING = 62754;

    // Buttons that close the settings dialog.
    static constexpr int SETTINGS_APPLY = 1707;
    static constexpr int SETTINGS_ACQUIRE = 1708;
    static constexpr int SETTINGS_GUN_CHANGED = 1823;

    // What the commands need of their document: its acquisitions, its sequence state and
    // its view updates.
    class IHost {
    public:
        // The view updates the commands ask for.
        enum class Hint { None, SelectorsChanged, AcquisitionReset, AcquisitionEdited };

        virtual ~IHost() = default;
        virtual std::vector<std::unique_ptr<CAcquisition>>& AcquisitionArray() = 0;
        // The current acquisition, or null.
        virtual CAcquisition* GetCurrentAcquisition() = 0;
        virtual void SetCurrentPoint(int index) = 0;
        virtual QStringList& PointLabels() = 0;
        virtual void SetSequencePoint(int index) = 0;
        virtual void SetSequencePassDone(bool done) = 0;
        virtual bool& StopAtEnd() = 0;
        virtual int AcquisitionType() const = 0;
        virtual int Technique() const = 0;
        virtual std::unique_ptr<CAcquisition> CreateAcquisition(int type, int technique) = 0;
        // Recognises the kind of a text file and takes it as the document's type.
        virtual bool DetectImportType(platform::CTextFile& file) = 0;
        // Sets the document's type and technique (an import that failed puts them back).
        virtual void SetAcquisitionKind(int type, int technique) = 0;
        // Modified flag on, then the items and views with the hint.
        virtual void UpdateDocument(Hint viewHint) = 0;
        // Every view with the hint; the modified flag is not touched.
        virtual void UpdateAllViews(Hint viewHint) = 0;
        virtual void SetModifiedFlag() = 0;
        // The document given to the acquisitions as their notify target.
        virtual CQuillonDoc* NotifyTarget() = 0;
        // The window that owns the messages and file dialogs.
        virtual QWidget* OwnerWindow() = 0;
    };

    CQuillonDocCommands(IHost& host, CQuillonApp& app);
    CQuillonDocCommands(const CQuillonDocCommands&) = delete;
    CQuillonDocCommands& operator=(const CQuillonDocCommands&) = delete;

    // Adds every command and update handler to target (the document).
    void Register(platform::CCommandTarget& target);

    // The commands.
    void StartAcquisition();
    void OnStopAtEnd();
    void OnStopNow();
    void OnContinue();
    void OnSettings();
    void OnEditAcquisition();
    void OnAtomicConcentration();
    void OnConvertToCounts();
    void OnDepthProfileSmooth();
    void OnDifferentiate();
    void OnSmooth();
    void OnDifferentiateSmooth();
    void OnRevert();
    void OnEditCopy();
    void OnCopyAsText();
    void OnExport();
    void OnImport();

    // The update handlers.
    void OnUpdateStart(platform::CCmdUI& cmdUI);
    void OnUpdateStopAtEnd(platform::CCmdUI& cmdUI);
    void OnUpdateStopNow(platform::CCmdUI& cmdUI);
    void OnUpdateContinue(platform::CCmdUI& cmdUI);
    void OnUpdateSettings(platform::CCmdUI& cmdUI);
    void OnUpdateEditAcquisition(platform::CCmdUI& cmdUI);
    void OnUpdateProcessing(platform::CCmdUI& cmdUI, const QString& command);
    void OnUpdateDepthProfileSmooth(platform::CCmdUI& cmdUI);
    void OnUpdateDifferentiateSmooth(platform::CCmdUI& cmdUI);
    void OnUpdateRevert(platform::CCmdUI& cmdUI);
    void OnUpdateEditCopy(platform::CCmdUI& cmdUI);
    void OnUpdateCopyAsText(platform::CCmdUI& cmdUI);
    void OnUpdateImport(platform::CCmdUI& cmdUI);

    // Whether any acquisition of the document is running.
    bool AnyAcquiring();

    // ---- Hooks to the dialogs and links of other parts of the program ------------------
    // The settings, continue and edit dialogs of the acquisition's kind (by default the
    // acquisition's own operations).
    std::function<int(CAcquisition&)> m_editSettings;
    std::function<int(CAcquisition&, float* additional)> m_editContinue;
    std::function<bool(CAcquisition&)> m_editAcquisition;
    // The mapping program: move the beam to a point (false: it does not answer) and
    // start the registration of a run. By default there is no mapping program.
    std::function<bool(int index)> m_moveBeamToPoint;
    std::function<void()> m_startMapRegistration;
    // Copies the document's graph as an embeddable object; by default nothing.
    std::function<void()> m_copyGraph;
    // Shows a text file that could not be imported (by default in the text editor).
    std::function<void(const QString& path, QWidget* owner)> m_viewFile;

private:
    // The most bytes Import reads of the file at path, told by its first line.
    static qint64 MostImportBytes(const QString& path);
    void ApplyProcessing(const QString& command);
    // False, with a message saying why, while another acquisition runs or without a
    // controller to acquire with.
    bool CanStartRun();
    // m_bAcquiring set, then Start; a run that did not start clears it again.
    void StartRun(CAcquisition& acquisition, float additional, int pointsRemaining);

    IHost& m_host;
    CQuillonApp& m_app;
};
