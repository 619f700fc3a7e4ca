// The settings tree: every persistent option of the program as text under a section and
// a key, mirrored in the settings file "kivra.ini" of the settings folder.
#pragma once

#include "settings/SettingsSection.h"

#include <QByteArray>
#include <QString>

#include <boost/property_tree/ptree.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

// Why a settings file (the program's own or a copy to import) was not taken.
struct SettingsFileError {
    enum class Kind { None, Missing, Unreadable, Rejected, NoExpectedSections };
    Kind kind = Kind::None;
    QString path;
    int line = 0;   // the rejected line (from 1); 0 when the whole file is concerned
    QString reason; // the reader's words ("duplicate key name") or the system's error text

    bool IsSet() const { return kind != Kind::None; }
    // One sentence for the user naming the file (and the line).
    QString Message() const;
};

class CSettingsTree {
public:
    CSettingsTree() = default;
    CSettingsTree(const CSettingsTree&) = delete;
    CSettingsTree& operator=(const CSettingsTree&) = delete;

    // Typed reads: the stored text converted to the type, or defaultValue when the
    // section or key is missing or the text does not convert as a whole (white space
    // around it aside). Integers are decimal and 32 bits wide (long too); a byte above
    // 255 and a flag other than "1", "0", "true", "false" give the default.
    int GetSetting(SettingsSection section, const QString& key, int defaultValue) const;
    long GetSetting(SettingsSection section, const QString& key, long defaultValue) const;
    uint32_t GetSetting(SettingsSection section, const QString& key, uint32_t defaultValue) const;
    unsigned char GetSetting(SettingsSection section, const QString& key, unsigned char defaultValue) const;
    bool GetSetting(SettingsSection section, const QString& key, bool defaultValue) const;
    float GetSetting(SettingsSection section, const QString& key, float defaultValue) const;
    double GetSetting(SettingsSection section, const QString& key, double defaultValue) const;
    QString GetSetting(SettingsSection section, const QString& key, const QString& defaultValue) const;
    QString GetSetting(SettingsSection section, const QString& key, const char16_t* defaultValue) const;
    QString GetSetting(SettingsSection section, const QString& key, const char* defaultValue) const;

    // Typed writes: the value's text form replaces the key's text in place, or the key
    // (and its section) is added at the end. The file is written only by a save.
    // Floats take 9 and doubles 17 significant digits in "%g" form, flags "true"/"false".
    void SetSetting(SettingsSection section, const QString& key, int value);
    void SetSetting(SettingsSection section, const QString& key, long value);
    void SetSetting(SettingsSection section, const QString& key, uint32_t value);
    void SetSetting(SettingsSection section, const QString& key, unsigned char value);
    void SetSetting(SettingsSection section, const QString& key, bool value);
    void SetSetting(SettingsSection section, const QString& key, float value);
    void SetSetting(SettingsSection section, const QString& key, double value);
    void SetSetting(SettingsSection section, const QString& key, const QString& value);
    void SetSetting(SettingsSection section, const QString& key, const char16_t* value);
    void SetSetting(SettingsSection section, const QString& key, const char* value);

    bool HasSection(SettingsSection section) const;

    // Replaces the tree by the settings file. A missing file gives an empty tree. A file
    // that cannot be read or that the reader rejects also gives an empty tree (the
    // program runs on defaults); the error is kept (LastLoadError) and the file is moved
    // aside before the next save, so nothing of it is lost. False in those two cases.
    bool LoadSettings();
    // Writes the whole tree to the settings file through a temporary file and a rename;
    // false (the old file left whole) when it fails. A failed write is told to the save
    // failure reporter, once until a save succeeds again.
    bool SaveSettings();
    // The same, but a settings file that holds the tree's bytes already is left
    // untouched (and the save counts as done).
    bool SaveSettingsIfChanged();
    // Who is told of a failed write of the settings file, with the message to show (the
    // path and the reason); called on the thread that saved. None by default.
    using SaveFailureReporter = std::function<void(const QString& message)>;
    void SetSaveFailureReporter(SaveFailureReporter reporter) { m_saveFailureReporter = std::move(reporter); }
    // Writes the whole tree in the settings file's form to path; false with the reason
    // in *error when it fails, and the old file at path is then left whole.
    bool ExportSettings(const QString& path, QString* error = nullptr) const;
    // Replaces the tree by the file at path. A file that is missing, unreadable, rejected
    // or (when requireAnyOf is given) holds none of those sections changes nothing:
    // false with the reason in *error.
    bool ImportSettings(const QString& path, QString* error = nullptr,
                        std::initializer_list<SettingsSection> requireAnyOf = {});

    // The last load's error on the settings file (none after a load that succeeded).
    const SettingsFileError& LastLoadError() const { return m_loadError; }
    // The message to show for that error, given once: empty when there is none or it
    // was taken already.
    QString TakeLoadErrorMessage();
    // Renames a settings file that the last load rejected to the first free name of
    // "kivra.ini.bad", "kivra.ini.bad.1", ... (so every rejected file is kept); true when
    // there is nothing to move or it was moved.
    bool MoveRejectedFileAside();
    // How many rejected files are kept at most; with all those names taken the next one
    // stays where it is and nothing is saved over it.
    static constexpr int MAX_KEPT_REJECTED_FILES = 100;

    const boost::property_tree::wptree& Tree() const { return m_tree; }

private:
    std::optional<std::wstring> Text(SettingsSection section, const QString& key) const;
    void PutText(SettingsSection section, const QString& key, const std::wstring& text);
    // Writes bytes as the settings file, a failure told to the reporter.
    bool Save(const QByteArray& bytes);

    boost::property_tree::wptree m_tree;
    // The bytes of the settings file the tree was last read from, while nothing has
    // changed the tree since (else none).
    std::optional<QByteArray> m_parsedFile;
    SettingsFileError m_loadError;
    bool m_loadErrorTaken = false;
    bool m_moveAsidePending = false;
    SaveFailureReporter m_saveFailureReporter;
    std::atomic<bool> m_saveFailureTold{false};
};

// The settings folder (created when missing) and the settings file in it.
QString GetSettingsFolder();
QString GetSettingsFilePath();
constexpr const char* SETTINGS_INI_FILE_NAME = "kivra.ini";

// The process's one settings tree. The application sets its own at start-up; until
// then (and after SetSettingsTree(nullptr)) a tree of this module's own stands in.
CSettingsTree& GetSettingsTree();
void SetSettingsTree(CSettingsTree* tree);
