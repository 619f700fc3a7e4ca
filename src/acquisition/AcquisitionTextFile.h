// What the text and DIF forms of the acquisitions share: the optional information lines
// as the application options ask for them, the line reader of the multiplex and
// depth-profile forms, and the combined survey into which the regions of a multiplex or
// one cycle of a depth profile are merged for a DIF file.
#pragma once

#include "instrument/AESGunProperties.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CAESSurvey;
struct SurveyTextContents;

namespace platform {
class CTextFile;
}

// The finest common step of steps the analyzer takes (eV): each is FINEST_ANALYZER_STEP or
// more, and the common step of two is one of them or their remainder in whole 0.01 eV
// (FloatRemainderStep).
inline constexpr double FINEST_COMMON_STEP = 0.01;
// The most points of a region of a multiplex or depth profile: the analyzer's whole
// energy range (CurveArray.h) at the finest common step, 240,001. A region read from a
// text with more is refused before its rows are stored.
inline constexpr int MOST_REGION_POINTS = 240'001;

// The most bytes Import reads of any text file.
inline constexpr qint64 MOST_TEXT_IMPORT_BYTES = qint64(512) << 20;
// The most bytes a text file can hold when an acquisition of the kind and size its first
// line names wrote it, with a margin of twice the longest row written: a survey of the
// most points a survey document holds, a multiplex of as many regions or a depth profile
// of as many cycles of regions as the line gives, each of MOST_REGION_POINTS; never more
// than MOST_TEXT_IMPORT_BYTES. A first line that names no kind or no counts is taken for
// one region. head holds the file's first bytes (its first line at least).
qint64 MostTextImportBytes(platform::CTextFile& head);

// The application's system gun properties as the controller reports them now (refreshed
// first when there is a controller).
CAESGunProperties RefreshedSystemGunProperties();

// The optional lines that follow a text form's header line.
struct ExportInformation {
    bool systemInformation = false; // "System Information V1: " and its line
    bool gunProperties = false;     // "Gun Properties V1:" and its line, from gun
    CAESGunProperties gun;
};

// The optional lines as the application options ask for them now; the gun properties
// are the system's, refreshed from the controller.
ExportInformation CurrentExportInformation();
void WriteExportInformation(platform::CTextFile& file, const ExportInformation& information);

// Reads the lines of a multiplex or depth-profile text file, each of at most
// REGION_TEXT_FIRST_LINE_CHARS characters, numbering them from the file position it
// started at. A line that is too long fails the read with a message.
class CRegionTextLines {
public:
    enum class Result { Line, End, Failed };

    explicit CRegionTextLines(platform::CTextFile& file);

    Result Next(QString& line, QString& error);
    // Steps back before the line just read, so the next Next reads it again.
    void Unread();
    // The number of the last line read (from 1).
    int Number() const { return m_number; }
    // Reads a survey block at the position (the survey's reader, its line numbers those
    // of the file) and moves the numbering past it; false with the reason in error.
    bool ReadSurveyBlock(SurveyTextContents& contents, QString& error);
    platform::CTextFile& File() { return m_file; }

private:
    int64_t CountLines(qsizetype from, qsizetype to) const;

    platform::CTextFile& m_file;
    int m_number = 0;
    qsizetype m_lineStart = 0;
};

// The message that a text file was not imported, with the reason.
void ShowTextImportRefusal(const platform::CTextFile& file, const QString& reason);

// Word number word (from 1) of a blank-separated text, or an empty text.
QString WordOf(const QString& text, int word);
// A whole number of at least minimum that fits an int, as the whole of text.
bool ParseCount(const QString& text, int& value, int minimum = 1);

// The survey a DIF file of merged regions is written from: on one energy axis (the
// smallest start, the largest end, the regions' common step), at the largest time per
// step and sweep count, with the run's gun properties, multiplier voltage and time, one
// curve from the regions' shown spectrum number spectrum, and then "Scale" applied. The
// curve holds half the smallest minimum of those spectra (0 when none has a value) where
// no region lies, and each region's values in order, each repeated over the finer steps
// it spans; later regions overwrite earlier ones where they overlap, and only the values
// a region holds are placed. nullptr (and the reason in *why) when there are no regions,
// the common step is not above 0 or a region's step is not a whole multiple of it (the
// merge would put the values at the wrong energies), or the axis would hold more points
// than the instrument's energy range holds at the common step or than a merged axis may
// hold (its whole range at the finest common step of the steps the instrument takes).
std::unique_ptr<CAESSurvey> MergeRegions(const std::vector<const CAESSurvey*>& regions, int spectrum,
                                         const CAESGunProperties& gun, float multiplierVoltage, int64_t timeAcquired,
                                         QString* why = nullptr);

// Reads a multiplex or depth-profile text file from its position with the wait cursor on:
// read gets the file's lines; the position is put back whatever the result, and a refusal
// is told the user with the reason read gave.
bool ReadRegionTextFile(platform::CTextFile& file, const std::function<bool(CRegionTextLines&, QString&)>& read);
