// The application object: owns the settings tree, the hardware controller and the other
// program-wide objects, holds every display, data, acquisition and print option, and
// runs the start-up and the shut-down.
#pragma once

#include "acquisition/AcquisitionDocuments.h"
#include "acquisition/AcquisitionOptions.h"
#include "app/AutomationControlInterface.h"
#include "app/MapLinkInterface.h"
#include "dialogs/SettingsDialogHost.h"
#include "graph/ViewOptions.h"
#include "instrument/SystemPropertiesHost.h"
#include "platform/CommandRouting.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

class CAcquisition;
class CAESGunProperties;
class CQuillonDoc;
class CSettingsTree;
class CSystemControl;
class CMainFrame;
class CDlgSputter;
class QPrinter;

namespace platform {
class CDocTemplate;
class CDocument;
class CSingleInstance;
struct HandedCommandLine;
} // namespace platform

// "Energy", "Original", "Alphabetical", "ACDescending"; anything else gives "Energy".
QString RegionOrderToText(int order);
// The three words other than "Energy" compared exactly; anything else is REGION_ORDER_ENERGY.
int RegionOrderFromText(const QString& text);

class CQuillonApp : public platform::CCommandTarget,
                    public IAcquisitionOptions,
                    public IAcquisitionDocuments,
                    public ISettingsDialogHost,
                    public ISystemPropertiesHost {
public:
    // The application's identifier for the desktop (taskbar and launcher).
    static constexpr const char* APPLICATION_ID = "ZelkorRadirudizuv.Dorvik.Kivra.1";
    // String ids: the main frame's title and the document template string.
    static constexpr unsigned IDR_MAINFRAME = 126;
    static constexpr unsigned IDR_QUILLONTYPE = 127;

    // Every state member and option takes its start value; nothing is created yet.
    CQuillonApp();
    // Saves the options, then deletes the owned objects in their order (the hardware
    // controller without any board call) and the settings tree last.
    ~CQuillonApp() override;
    CQuillonApp(const CQuillonApp&) = delete;
    CQuillonApp& operator=(const CQuillonApp&) = delete;

    // Creates the settings tree, the system gun properties, the link with the mapping
    // program (which registers its service) and the hardware controller, then loads the
    // options.
    virtual bool InitApplication();
    // arguments: the command line without the program's name. instance: the guard that
    // made this process the running instance; later starts hand it their command lines.
    // Makes the document template and the main frame, opens the command line's document
    // (or a new one), shows the window, reports a rejected settings file and the
    // controller state, and shows the start-up dialog when that option is set. False
    // (the process ends) for a start as an object server.
    virtual bool InitInstance(const QStringList& arguments, platform::CSingleInstance* instance = nullptr);
    // After the message loop: stops taking later starts' command lines, closes the
    // documents left and deletes the main frame. The exit code.
    virtual int ExitInstance();

    // Options (QuillonAppOptions.cpp): re-reads the settings file and reads every option
    // with its present value as default; puts every option into the tree and writes the
    // settings file. Both make the copies that graphs (GetViewOptions()) and acquisitions
    // (AcquisitionOptions()) read current.
    void LoadAppProperties();
    void SaveAppProperties() override;

    // The settings dialogs' side: m_bAcquiring and the options their boxes show.
    bool IsAcquiring() const override { return m_bAcquiring.load(); }
    bool GetOption(SettingsOption option) const override;
    void SetOption(SettingsOption option, bool on) override;

    // The acquisitions' options, as last loaded or saved; answered from any thread.
    int GetDifferentiatePoints() const override { return m_publishedDifferentiatePoints.load(); }
    int GetSmoothPoints() const override { return m_publishedSmoothPoints.load(); }
    bool GetAutoDiffSmoothSurveys() const override { return m_publishedAutoDiffSmoothSurveys.load(); }
    bool GetMarkAllElements() const override { return m_publishedMarkAllElements.load(); }
    bool GetExportSystemInformation() const override { return m_publishedExportSystemInformation.load(); }
    bool GetExportGunProperties() const override { return m_publishedExportGunProperties.load(); }
    bool GetAutoDiffSmoothMultiplexes() const override { return m_publishedAutoDiffSmoothMultiplexes.load(); }
    bool GetLoadPreviousMuxProfileSettings() const override { return m_publishedLoadPreviousMuxProfileSettings.load(); }

    // The documents' side of the runs: the multiplier voltage of a multi-point run's
    // first point, kept in its document.
    void SetSequenceMultiplierVoltage(CQuillonDoc* document, float volts) override;
    bool GetSequenceMultiplierVoltage(CQuillonDoc* document, float& volts) const override;
    bool GetAuto2kVBeamAlignments() const override { return m_publishedAuto2kVBeamAlignments.load(); }
    bool GetAutoDiffSmoothAlignments() const override { return m_publishedAutoDiffSmoothAlignments.load(); }

    // The main window's place at a start with no placement saved: four fifths of the
    // primary screen's free area, centred.
    static QRect FirstMainWindowGeometry();
    // The start-up dialog; its check box decides whether it comes again. Saves the options.
    void ShowStartupDialog();

    // The framework's New (a new document of m_nAcquisitionType) and Open.
    platform::CDocument* OnFileNew();
    // The New command: the New File dialog opens on the present type and technique; OK
    // takes the chosen ones and makes the document without a settings dialog. Null when
    // cancelled or no document was made.
    platform::CDocument* OnFileNewCommand();
    platform::CDocument* OpenDocumentFile(const QString& path);
    // The Open command: the open dialog with the documents' filter, then the chosen file
    // (a document already open on it comes forward instead). Null when cancelled or not
    // opened.
    platform::CDocument* OnFileOpen();
    // Sputter: opens the timed-sputter window (the command is disabled while it is open).
    void OnSystemSputter();
    platform::CDocTemplate* GetDocTemplate() const { return m_pDocTemplate.get(); }
    CMainFrame* GetMainFrame() const { return m_pMainFrame.get(); }

    // Asked when the main window is to close: refused with a message while a timed
    // sputter or an automation run is active, or when a document refuses (a running
    // acquisition, a cancelled save prompt); otherwise every document is closed.
    bool CanCloseMainWindow();
    // A later start's command line: the main window comes to the front (restored when
    // minimised) at once and the document named is opened; while a dialog waits for an
    // answer the document is kept and opened when none waits, in the order handed.
    void OnHandedCommandLine(const platform::HandedCommandLine& commandLine);
    // The documents handed over and not opened yet, oldest first.
    const std::deque<QString>& HandedDocuments() const { return m_handedDocuments; }
    void ActivateMainWindow();

    // The link's active flag: a point request of the mapping program is pending. False
    // without a link.
    bool IsMapLinkActive() const { return m_pMapLink && m_pMapLink->IsActive(); }

    // ---- What the documents' Start and completion steps ask of the mapping program, the
    // automation run and batch control (QuillonAppPoints.cpp). Without the link and the
    // scheduler these do their own part and report what the link would answer. -----------
    // The mapping program's request: brings the main window forward, takes the count and
    // the labels (false, labels left empty, when none are given).
    bool SetRequestedPoints(int count, const QStringList& labels);
    void SetNotifyEnabled(bool enabled);
    // Moves the beam to the point; false when the mapping program does not answer.
    virtual bool MoveBeamToPoint(int index);
    virtual void StartMapRegistration(bool survey);
    // Registers the point just acquired with the mapping program.
    virtual void RegisterWithMap();
    // A run's end for the mapping program: the requested points return to 1, then the
    // finished document is reported (or the cancel).
    virtual void ReportPointAcquired(CQuillonDoc* document);
    virtual void CancelPointAcquisition(CQuillonDoc* document);
    // While batch feedback is on: an information box under the caption "Quillon Batch
    // Control".
    void ShowBatchFeedback(const QString& text);
    // Hands a finished acquisition to the automation run; false when nothing took it.
    virtual bool NotifyAutomationComplete(CAcquisition* acquisition);
    // The calibration check of a finished multiplex; false for every other kind.
    virtual bool AutoCalibrateMultiplex(CAcquisition* acquisition);
    // Returns the calibration request and clears it.
    bool TakeCalibrationRequest();
    // ---- Settings copies and many exports (QuillonAppCommands.cpp) -----------------------
    // Export Properties: a save dialog offering "Kivra Settings" ("Kivra Settings- Copy"
    // with copy); the whole settings tree is written to the chosen file (".txt" added to
    // a name without an extension) and, once it is written, the copy's name is kept and
    // the settings file saved. False when cancelled or not written (nothing changes).
    bool ExportProperties(bool copy) override;
    // What the hardware property page shows and sets: the settings copy's name and the
    // flag of hardware settings applied since the last export.
    QString SystemPropertiesFile() const override { return m_strSystemPropertiesFile; }
    bool SystemPropertiesModified() const override { return m_bSystemPropertiesModified; }
    void SetSystemPropertiesModified(bool modified) override { m_bSystemPropertiesModified = modified; }
    // Import Properties: the controller takes its sections from a chosen settings copy;
    // every other setting stays. A copy that is missing, unreadable, rejected or holds
    // none of the controller's sections changes nothing and the user is told why.
    void ImportProperties();
    // Export All as Text: every chosen document file is read without a window and its
    // current acquisition's text is written beside it (ExportOnSavePath); the files that
    // could not be exported are listed in one message at the end.
    void ExportAllAsText();
    // The several-file open dialog of Export All; empty when cancelled.
    QStringList SelectFilesToExport();
    // The address a web-page command opens (empty for any other command).
    static QString WebPageAddress(unsigned commandId);

    // Every open document redraws with the present options (the document does that part).
    void RefreshAllDocuments();
    // Every open document takes the changed element table (the document does that part).
    void NotifyElementTableChanged();
    // Edit Auger Elements: the element table dialog, then every document hears of the
    // table as it now is, whatever button ended the dialog.
    void OnEditAugerElements();
    // 0 cycles, 1 time, 2 depth: stores it, saves the options, refreshes all documents.
    void SetDepthProfileXAxis(int axis);
    void ClearSputterDialog() { m_pSputterDialog = nullptr; }

    // ---- Printing (QuillonAppPrint.cpp) -----------------------------------------------
    // The header text of printed pages.
    QString GetPrintHeader() const { return m_strPrintPageHeader; }
    // The one printer of the program's run: Print Setup edits it, every print and
    // preview prints on it.
    QPrinter& GetPrinter();
    // Page Setup: the header options in their dialog; OK takes them back and saves them.
    void OnFilePageSetup();
    // Print Setup: the printer's paper and orientation.
    void OnFilePrintSetup();

    // ---- Owned objects (null until InitApplication) ------------------------------------
    std::unique_ptr<CSettingsTree> m_pSettings;
    std::unique_ptr<IAutomationControl> m_pAutomationControl; // the automation scheduler
    std::unique_ptr<CAESGunProperties> m_pGunProperties; // the system instance
    std::unique_ptr<IMapLink> m_pMapLink; // the link with the mapping program
    std::unique_ptr<CSystemControl> m_pSystemControl;

    // ---- State ------------------------------------------------------------------------
    // Read by worker threads and the link's callbacks, so atomic.
    std::atomic<bool> m_bAcquiring{false};  // a document's Start has an acquisition running
    // A Start waits for the mapping program (the beam move to the first point, the start
    // notice) before its run begins; the events run meanwhile. m_bAcquiring is not set
    // yet then, since the gun windows would take a run's last emission reading instead
    // of reading the board while no run reads it.
    std::atomic<bool> m_bStartingAcquisition{false};
    // An acquisition runs or a Start is on its way to one: what a running acquisition
    // refuses is refused.
    bool IsAcquisitionUnderWay() const { return m_bAcquiring.load() || m_bStartingAcquisition.load(); }
    std::atomic<int> m_nRequestedPoints{1}; // points requested by the mapping program
    std::atomic<bool> m_bNotifyEnabled{false};
    int m_nAcquisitionType = 1; // type of the next new document: alignment
    int m_nTechnique = 0;       // technique of the next new document: AES
    QStringList m_requestedPoints; // labels of the requested points
    bool m_bSettingsOnNew = false;       // the next new document opens its settings dialog first
    bool m_bCalibrationRequest = false;  // the next new document is a calibration multiplex
    bool m_bClosingAll = false;          // state of the several-documents save prompt
    bool m_bYesToAll = false;
    bool m_bNoToAll = false;
    // A close that does not complete ends the several-documents prompt's state with it,
    // so a later close (or a document's own) asks again.
    void EndClosingAll() { m_bClosingAll = m_bYesToAll = m_bNoToAll = false; }
    bool m_bBatchFeedback = false;       // batch-control feedback messages are shown
    CDlgSputter* m_pSputterDialog = nullptr; // the open timed-sputter window
    bool m_bSystemPropertiesModified = false; // controller properties applied since the last export; not stored
    // The data-shift dialog's last shift (eV) and whether it was recorded as processing
    // (rather than moving the raw data); the next shift starts from them. Not stored.
    float m_fShiftData = 0.0f;
    bool m_bShiftDataRecorded = true;

    // ---- Options, with their keys (QuillonAppOptions.cpp) ----------------------------
    // Section "misc".
    bool m_bShowStartupDialog = true;  // "misc_show_startup_dialog"
    QString m_strSystemPropertiesFile; // "misc_system_properties_file_name"
    // What graphs draw with: sections "view_general", "view_graph", "view_annotations" and
    // the line styles of the four graph sections.
    ViewOptions m_viewOptions;
    // Section "print".
    QString m_strPrintPageHeader = QStringLiteral("Dorvik"); // "print_page_header"
    bool m_bPrintShowDate = true;           // "print_page_show_date"
    bool m_bPrintShowTime = true;           // "print_page_show_time"
    bool m_bPrintShowFileName = true;       // "print_page_show_file_name"
    bool m_bPrintShowFilePath = true;       // "print_page_show_file_path"
    bool m_bPrintShowGunProperties = false; // "print_page_show_gun_properties"
    // Section "data".
    int m_nDifferentiatePoints = 5;  // "data_number_of_points_differentiate"
    int m_nSmoothPoints = 5;         // "data_number_of_points_smooth"
    int m_nMarkerSearchRange = 20;   // "data_marker_search_range", eV
    bool m_bMarkAllElements = true;  // "data_mark_all_elememnts"
    bool m_bMarkerDialogWhileTracking = false; // not stored
    int m_nDataOptionsReserved = 2;            // not stored; the Data Options dialog carries it through
    // Section "acquisition_general" ("acquisition_type" is m_nAcquisitionType, written only).
    bool m_bPromptSave = false;                     // "acquisition_prompt_save"
    bool m_bExportOnSave = false;                   // "accquisition_export_on_save"
    bool m_bExportSystemInformation = false;        // "acquisition_export_system_information"
    bool m_bExportGunProperties = false;            // "acquisition_export_gun_properties"
    bool m_bLoadPreviousMuxProfileSettings = false; // "acquisition_load_previous_mux_profile_settings"
    bool m_bAuto2kVBeamAlignments = false;          // "acquisition_auto_2kV_beam_alignments"
    bool m_bAutoDiffSmoothAlignments = false;       // "acquisition_auto_diff_smooth_alignments"
    bool m_bAutoDiffSmoothSurveys = false;          // "acquisition_auto_diff_smooth_surveys"
    bool m_bAutoDiffSmoothMultiplexes = false;      // "acquisition_auto_diff_smooth_multiplexes"

protected:
    // The document object of a new or opened document.
    virtual std::unique_ptr<platform::CDocument> CreateDocumentObject();
    // Shows the start-up dialog modally with showAtStart as its starting value and leaves
    // the user's choice in it.
    virtual void RunStartupDialog(bool& showAtStart);
    // Whether a timed sputter or an automation run is active (their workers use the
    // controller and the documents, so the program does not close under them).
    virtual bool IsSputterRunning() const;
    virtual bool IsAutomationRunning() const;

private:
    // The application's own commands (QuillonAppCommands.cpp): new documents of each
    // kind, technique, instrument windows, batch feedback, exports, web pages, About.
    void AddApplicationCommands();
    // New Survey, New Multiplex, New Alignment and the unlisted type: a new document of
    // type that opens its settings dialog first.
    void NewWithSettings(int type);
    // The options into the tree, without writing the settings file.
    void PutAppProperties();
    // The View, Data and Acquisition Options commands (QuillonAppOptionCommands.cpp):
    // each copies the options into its dialog, and on OK back, and saves them.
    void AddOptionCommands();
    void AddPrintCommands();
    void OnOptionsAcquisition();
    void OnOptionsData();
    void OnOptionsView();
    void PublishOptions();
    // The option member behind a settings dialog's box.
    bool* OptionMember(SettingsOption option);
    // Runs action on every open document of the program's kind.
    void ForEachDocument(const std::function<void(CQuillonDoc&)>& action) const;

    std::atomic<int> m_publishedDifferentiatePoints{5};
    std::atomic<int> m_publishedSmoothPoints{5};
    std::atomic<bool> m_publishedAutoDiffSmoothSurveys{false};
    std::atomic<bool> m_publishedMarkAllElements{true};
    std::atomic<bool> m_publishedExportSystemInformation{false};
    std::atomic<bool> m_publishedExportGunProperties{false};
    std::atomic<bool> m_publishedAutoDiffSmoothMultiplexes{false};
    std::atomic<bool> m_publishedLoadPreviousMuxProfileSettings{false};
    std::atomic<bool> m_publishedAuto2kVBeamAlignments{false};
    std::atomic<bool> m_publishedAutoDiffSmoothAlignments{false};
    std::unique_ptr<platform::CDocTemplate> m_pDocTemplate;
    std::unique_ptr<CMainFrame> m_pMainFrame;
    platform::CSingleInstance* m_pSingleInstance = nullptr;
    bool m_bListening = false;
    // Opens the handed documents while no dialog waits; otherwise looks again shortly.
    void OpenHandedDocuments();
    std::deque<QString> m_handedDocuments;
    std::unique_ptr<QTimer> m_pHandedDocumentsTimer; // made at the first hand-over kept
    bool m_bOpeningHandedDocument = false;
    std::shared_ptr<QPrinter> m_pPrinter; // made at its first use
};

// The one application object, or null outside its life.
CQuillonApp* GetQuillonApp();
