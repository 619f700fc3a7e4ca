// The AES element table: per element line its peak and differentiated-peak energies, an
// energy window, two background energies, suggested acquisition parameters, three
// sensitivity factors and a comment, kept in a tab-separated ".tbl" file in the folder
// "Element Tables" of the settings folder. Each user builds its own table, which loads
// the file named in the settings at once.
#pragma once

#include "acquisition/ElementLines.h"

#include <QString>

#include <memory>
#include <vector>

// One element line. Numbers stay texts; users convert them when they need them (an
// empty or unparsable text counts as 0). Each field holds at most its width: a longer
// text is cut.
struct ElementRecord {
    static constexpr int NAME_WIDTH = 12;
    static constexpr int COMMENT_WIDTH = 32;
    static constexpr int NUMBER_WIDTH = 12;
    static constexpr int FIELD_COUNT = 13;

    QString name;
    QString comment;
    QString peak;
    QString diffPeak;
    QString lowerEnergy;
    QString upperEnergy;
    QString backgroundE1;
    QString backgroundE2;
    QString evPerStep;
    QString sweeps;
    QString sens3;
    QString sens5;
    QString sens10;

    // Field i in the file's order (name, Peak, ... Sens10, comment), and its width.
    QString& Field(int index);
    const QString& Field(int index) const;
    static int FieldWidth(int index);
    // Sets field i, cut at its width.
    void SetField(int index, const QString& text);

    // A number field as a decimal number; 0 when empty or not a number.
    static float ToNumber(const QString& text);
};

class CElementTable {
public:
    static constexpr const char* DEFAULT_FILE_NAME = "elem_aes.tbl";
    static constexpr const char* FOLDER_NAME = "Element Tables";
    static constexpr const char* HEADER_LINE = "# Element\tPeak\tDiffPeak\tLowerEnergy\tUpperEnergy\tBackgroundE1\t"
                                               "BackgroundE2\tEVPerStep\tSweeps\tSens3\tSens5\tSens10\tComment";
    // Lines of the file are read up to this many characters; a longer line is skipped.
    static constexpr int MAX_LINE_LENGTH = 255;

    // Loads the file named in the settings.
    CElementTable();
    ~CElementTable();
    CElementTable(const CElementTable&) = delete;
    CElementTable& operator=(const CElementTable&) = delete;

    // The file name in use: re-reads the settings file, then "aes_element_table_file_name"
    // of section "aes_element_table" (default "elem_aes.tbl"). Runs on the UI thread.
    static QString GetFileNameSetting();
    // Puts the key and writes the settings file. Runs on the UI thread.
    static void SetFileNameSetting(const QString& name);
    // A table file name must be a bare name inside the folder: not empty, no separator,
    // not "." or "..".
    static bool IsBareFileName(const QString& name);
    // The folder of the tables, with its separator at the end.
    static void GetFolderPath(QString& path);

    // Loads the named file of the folder, creating it empty when missing. On success the
    // name becomes the current one and the setting; otherwise message 113 names it (in a
    // box whose first line names the folder when the folder itself is missing), the
    // previous records stay in memory, the loaded flag is clear and the current name and
    // the setting stay as they were.
    bool Load(const QString& name);
    // Load of "elem_aes.tbl".
    bool LoadDefaultTable();
    // Writes the header line and every record to the loaded file, through a temporary
    // file and a rename; false when no file is loaded or the write failed (the old file
    // is then left whole).
    bool Save();

    // The first record named exactly name, or nullptr.
    ElementRecord* FindByName(const QString& name) const;
    // The next record of the same element as name (compared up to the first digit 1-9),
    // from the start when first is set; nullptr at the end. The cursor is shared by every
    // table of the process.
    ElementRecord* FindByBaseName(bool first, const QString& name);
    // The next record whose DiffPeak lies within low..high (every record when both are 0),
    // from the start when first is set; nullptr at the end. A process-wide cursor too.
    ElementRecord* FindInRange(bool first, float low, float high);
    // The record of that name, or a new empty one of that name at the end.
    ElementRecord* FindOrAdd(const QString& name, bool* existed);
    // Unlinks and deletes the first record of that name; false when there is none.
    bool Remove(const QString& name);

    bool IsLoaded() const { return m_bLoaded; }
    const QString& GetFileName() const { return m_strFileName; }
    const std::vector<std::unique_ptr<ElementRecord>>& Records() const { return m_records; }

    // One record's line (without its line end), and a line read back as a record; false
    // for a line that is not taken (fewer than 13 fields, "#" in the first one).
    static QString FormatLine(const ElementRecord& record);
    static bool ParseLine(const QString& line, ElementRecord& record);

    // The records of a file's bytes in place of the present ones: every line that fits
    // and parses (what Load reads from the file). True.
    bool ReadRecords(const QByteArray& bytes);

private:

    QString m_strFileName;       // the name of the loaded file, without folder
    QString m_strPath;           // the loaded file's path; empty until a load succeeds
    bool m_bLoaded = false;
    std::vector<std::unique_ptr<ElementRecord>> m_records;
};

// The element lines of the table in use, for the survey's and multiplex's markers and
// concentrations: the factory the application sets at start-up.
std::unique_ptr<IElementLines> OpenElementTableLines();
