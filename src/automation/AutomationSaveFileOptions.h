// The save-file options of one automation acquisition event: which components make up
// its save-file name, in which order, and the customer and sample texts they show. Also
// the name built from them and the base file name of a template path.
#pragma once

#include "automation/AutomationSaveFileComponent.h"

#include <QString>

#include <ctime>
#include <vector>

class CAutomationSaveFileOptions {
public:
    // The default order: Date, Time, Customer ID, Customer Name, Sample ID, Sample Index,
    // Sample Comment, Sample Angle, Comment (all left out), Base File Name and
    // Acquisition Index (included).
    CAutomationSaveFileOptions();
    CAutomationSaveFileOptions(const CAutomationSaveFileOptions& other) = default;
    // Copies the components, the customer id, the customer name and the sample id; the
    // sample index, comment and angle of this object stay as they are (they come from
    // the stage event before the acquisition).
    CAutomationSaveFileOptions& operator=(const CAutomationSaveFileOptions& other);

    // Sets the include flag of the component of that name; false when there is none.
    bool SetComponentInclude(const QString& name, bool include);
    // The component of that type, or null.
    const CAutomationSaveFileComponent* FindComponent(int type) const;

    // Re-reads the settings file, then reads every component's include flag (list order)
    // and the customer name, customer id and sample id, each with its present value as
    // default.
    void LoadSaveFileOptions();
    // Puts the include flags and the three texts into the settings and writes the file.
    void StoreSaveFileOptions() const;

    std::vector<CAutomationSaveFileComponent> m_components;
    QString m_strCustomerID;
    QString m_strCustomerName;
    QString m_strSampleID;
    int m_nSampleIndex = 1;
    QString m_strSampleComment;
    float m_fSampleAngle = 0.0f;
};

// The settings key of a component's include flag ("automation_save_file_include_...").
QString SaveFileIncludeKey(int type);

// The text before the path's last "." (empty without one), then after its last "/".
QString GetBaseFileName(const QString& templatePath);

// The save-file name of an acquisition from its options, template path, comment and
// acquisition index, with the date and time components taken at now (local time): the
// included components' texts in list order, " - " between them, every \ / : * ? " < > |
// replaced by "_", and cut at a character boundary so that the name with ".qln" fits
// in 255 bytes of UTF-8.
QString BuildSaveFileName(const CAutomationSaveFileOptions& options, const QString& templatePath,
                          const QString& comment, int acquisitionIndex, std::time_t now);

// The local time of t formatted with a strftime format in the C locale.
QString FormatLocalTimeC(std::time_t t, const char* format);
