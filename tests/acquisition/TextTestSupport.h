// What the text-form tests share: the gun properties the optional lines show and those
// lines; for the multiplex and the depth profile also export options whose optional lines
// are switched together, and a fixture that installs both and hands out exported bytes and
// files to import.
#pragma once

#include "SurveyTestSupport.h"

#include "platform/TextFile.h"

#include <QByteArray>
#include <QString>

#include <charconv>

namespace texttest {

// Data rows "energy<TAB>1" of count points from start at step, each energy written exactly
// (the shortest text that reads back as it), as a block of a text file holds them.
inline QByteArray RowsOnStep(double start, double step, int count)
{
    QByteArray rows;
    rows.reserve(qsizetype(count) * 24);
    char energy[32];
    for (int i = 0; i < count; ++i) {
        const auto end = std::to_chars(energy, energy + sizeof energy, start + i * step).ptr;
        rows.append(energy, end - energy);
        rows.append("\t1\r\n", 4);
    }
    return rows;
}

inline void FillTextTestGun(CAESGunProperties& gun)
{
    gun.m_fBeamVoltage = 3000.0f;
    gun.m_fTargetCurrent = 12.5f;
    gun.m_fEmissionCurrent = 40.0f;
    gun.m_fFilamentCurrent = 2.25f;
    gun.m_fWehnelt = 35.0f;
    gun.m_fIonSputterRate = 30.0f;
}

class ExportOptions final : public IAcquisitionOptions {
public:
    int GetDifferentiatePoints() const override { return 5; }
    int GetSmoothPoints() const override { return 5; }
    bool GetExportSystemInformation() const override { return information; }
    bool GetExportGunProperties() const override { return information; }
    bool information = false;
};

// The optional lines written for the fixture's gun properties.
inline const QByteArray kInformation = "System Information V1: \r\n"
                                       "System ID ;   Comment ;\r\n"
                                       "Gun Properties V1:\r\n"
                                       "EGun Beam Voltage 3000; EGun Target Current 12.5; EGun Emission Current 40; "
                                       "EGun Filament Current 2.25; EGun Emission Wehnelt Voltage Percent 35; "
                                       "Ion Sputter Rate 30;\r\n";

class RegionTextFixture : public surveytest::SurveyFixture {
protected:
    void SetUp() override
    {
        SurveyFixture::SetUp();
        SetAcquisitionOptions(&exportOptions);
        FillTextTestGun(gun);
        SetSystemGunProperties(&gun);
    }
    void TearDown() override
    {
        SetSystemGunProperties(nullptr);
        SurveyFixture::TearDown();
    }
    static QByteArray Export(CAcquisition& acquisition)
    {
        platform::CTextFile file;
        EXPECT_TRUE(acquisition.ExportText(file));
        return file.Bytes();
    }
    static platform::CTextFile ContentsAt(const QByteArray& bytes, const QString& path)
    {
        platform::CTextFile file;
        file.SetContents(bytes);
        file.SetPath(path);
        return file;
    }

    ExportOptions exportOptions;
    CAESGunProperties gun;
};

} // namespace texttest
