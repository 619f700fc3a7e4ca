// The survey text block (the "ASCII Text" form of a survey, and the building block of the
// multiplex and depth-profile text files) and the survey's DIF spreadsheet file: writers
// over a survey's values and the block's reader.
#pragma once

#include "acquisition/Data.h"

#include <QString>

#include <cstdint>

class CAESGunProperties;

namespace platform {
class CTextFile;
}

// The counts over all sweeps that a stored count rate stands for (single precision):
// value / 1000 x ms per step x sweeps.
float CountsOverSweeps(float value, float msPerStep, int sweeps);

// One number as the whole of a field (blanks around it allowed), finite in single
// precision, where every value of an acquisition is kept.
bool ParseTextNumber(const QString& field, double& value);

// What one survey text block shows.
struct SurveyTextBlock {
    QString name;        // "Element %s; " (empty for a plain survey)
    int region = 0;      // "Region %d of %d; " gives region + 1 and regions
    int regions = 1;
    int cycle = 0;       // "Depth Cycle %d of %d; " gives cycle + 1 and cycles
    int cycles = 1;
    float startEnergy = 0.0f;
    float evPerStep = 0.0f;
    float msPerStep = 0.0f;
    int sweeps = 0;
    bool systemInformation = false;            // the "System Information" lines
    const CAESGunProperties* gun = nullptr;    // the "Gun Properties" lines, when given
    const CData<float>* curve = nullptr;       // the data rows, when given
};

// Writes the header line, the optional lines asked for and one row of energy and counts
// per value of the curve.
void WriteSurveyTextBlock(platform::CTextFile& file, const SurveyTextBlock& block);

// The optional lines every text form may carry after its header line: the "System
// Information" lines, and the "Gun Properties" lines when gun is given.
void WriteInformationLines(platform::CTextFile& file, bool systemInformation, const CAESGunProperties* gun);

// What the reader takes from a survey text block.
struct SurveyTextContents {
    QString name;
    float msPerStep = 0.0f;
    int sweeps = 0;
    float startEnergy = 0.0f;
    float endEnergy = 0.0f;
    float evPerStep = 0.0f;
    CData<float> rates; // the rows' counts turned back into count rates
};

// Reads the survey block at the file position: the header line, the optional lines and
// the data rows up to an empty line, the next block's header line or the end of the file
// (so a file of several curves gives its first). Every line must fit in
// SURVEY_TEXT_LINE_CHARS characters, every number must be finite, the time per step
// above 0, the sweeps at least 1 and the energy step not 0. On failure the file position
// is restored, contents is left as it was and *error (when given) says why, numbering the
// block's lines from firstLine (a block inside a larger file gives the file's numbers).
bool ReadSurveyTextBlock(platform::CTextFile& file, SurveyTextContents& contents, QString* error = nullptr,
                         int firstLine = 1);

// The most data rows a block may hold and the reason given for a block of more; the block
// is refused at the first row past the limit, before that row is stored.
struct SurveyRowLimit {
    int mostRows = 0;
    QString refusal;
};
// A survey's own limit: the points a survey document holds (one of more could be saved
// but never opened again).
SurveyRowLimit SurveyTextRowLimit();
bool ReadSurveyTextBlock(platform::CTextFile& file, SurveyTextContents& contents, QString* error, int firstLine,
                         const SurveyRowLimit& limit);

// What the survey's DIF file shows.
struct SurveyDifContents {
    QString path;                 // the file's own path
    int64_t timeAcquired = 0;     // seconds since 1970; its local date is written "%m/%d/%y"
    bool differentiated = false;  // the data label is "dN(E)" instead of "N(E)"
    int points = 0;
    int curveCount = 0;           // the shown curves
    float beamVoltage = 0.0f;     // V; written in kV
    float multiplierVoltage = 0.0f;
    float startEnergy = 0.0f;
    float endEnergy = 0.0f;
    float evPerStep = 0.0f;
    float msPerStep = 0.0f;
    int sweeps = 0;
    const CData<float>* curve = nullptr; // the one curve whose counts are written
};

// Writes the DIF file: a table of three tuples, the labels, their values and the curve.
void WriteSurveyDIF(platform::CTextFile& file, const SurveyDifContents& contents);
